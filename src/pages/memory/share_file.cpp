/*
 * Stores the caller's callback in a single process-wide slot, then passes the path to a static
 * Java method through the bridge.
 */
#include "pages/memory/share_file.h"

#include <utility>
#include <vector>

#include "engine/java/java_bridge.h"

namespace {

std::function<void(bool)>& shareBackSlot() {
    static std::function<void(bool)> slot;
    return slot;
}

}  // namespace

void ShareFile::registerJavaBinding() {
    engine::java::ClassBinding binding;
    binding.className = kMainActivityClass;
    binding.methods.push_back({kShareMethod, kShareSignature, true});
    engine::java::registerBinding(binding);
}

void ShareFile::ShareFileFile(std::string path, std::function<void(bool)> callback) {
    // The static's initialiser runs once, so the class is registered before the first call and not
    // again.
    static const bool registered = [] {
        registerJavaBinding();
        return true;
    }();
    (void)registered;
    // A later share replaces the callback of an earlier one.
    shareBackSlot() = std::move(callback);
    const std::vector<engine::java::Value> args{std::move(path)};
    engine::java::callStaticMethod(kMainActivityClass, kShareMethod, kShareSignature, args);
}

const std::function<void(bool)>& ShareFile::getShareBack() {
    return shareBackSlot();
}
