#pragma once

#include <functional>

namespace engine::java::jni {

// What the library does when a JVM loads it, first thing in JNI_OnLoad,
// before the table of bindings is resolved: the app's entry function and
// any binding its layers do not register on their own. Set once by the
// library's start-up code, from a static initialiser.
void setLibraryLoadHandler(std::function<void()> handler);
std::function<void()>& libraryLoadHandler();

}  // namespace engine::java::jni
