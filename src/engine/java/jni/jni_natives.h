#pragma once

#include "engine/java/java_bridge.h"
#include "engine/java/signature.h"

namespace engine::java::jni {

// A C function with the JNI calling convention of `signature` that passes
// its arguments to `handler` as Values. RegisterNatives needs a real
// function per native, so each supported signature has a small pool of
// entry points; null when the signature is not supported or its pool is
// used up (the supported ones are listed in jni_natives.cpp).
void* nativeEntryFor(const detail::MethodSignature& signature, const NativeHandler& handler);

}  // namespace engine::java::jni
