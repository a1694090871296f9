// The phone library's start-up: when a JVM loads it, every Java binding of
// the app is in the bridge's table before JNI_OnLoad resolves it, and the
// app's entry function has made the application object.
#include "app/app_delegate.h"
#include "engine/java/jni/jni_library.h"
#include "link/java_bindings.h"
#include "pages/lists/list_entry.h"
#include "pages/memory/share_file.h"

namespace {

void onLibraryLoad() {
    registerLinkJavaBindings();
    ShareFile::registerJavaBinding();
    list_entry::registerJavaBinding();
    vantrelAppEntry();
}

[[maybe_unused]] const bool installed =
    (engine::java::jni::setLibraryLoadHandler(onLibraryLoad), true);

}  // namespace
