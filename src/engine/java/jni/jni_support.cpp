/*
 * Gives native code its access to the JVM: one stored VM pointer, the calling thread's JNIEnv
 * derived from it, and copying conversions for strings and byte arrays. setJavaVM has to run
 * before currentEnv can give anything but null. The conversions check for a pending exception
 * after their JNI calls, clear it and return an empty or null result.
 */
#include "engine/java/jni/jni_support.h"

#include <vector>

#include "engine/java/utf16.h"
#include "engine/log/log.h"

namespace engine::java::jni {

namespace {
// The VM pointer is shared by all threads, whereas a JNIEnv is valid on one thread only and is
// therefore looked up on each request.
JavaVM* gJavaVM = nullptr;
}  // namespace

JavaVM* javaVM() {
    return gJavaVM;
}

void setJavaVM(JavaVM* vm) {
    gJavaVM = vm;
}

JNIEnv* currentEnv() {
    if (gJavaVM == nullptr) {
        return nullptr;
    }
    void* env = nullptr;
    const jint status = gJavaVM->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    // Attached as a daemon, the thread does not hold up the VM's shutdown. Any status other than
    // detached, such as an unsupported version, ends in null.
    if (status == JNI_EDETACHED && gJavaVM->AttachCurrentThreadAsDaemon(&env, nullptr) == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    return nullptr;
}

// Call it right after the JNI call it guards, since most JNI functions must not be called while an
// exception is pending.
bool clearException(JNIEnv* env, const char* failedCall) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    if (failedCall != nullptr) {
        engine::log::error("%s threw; the call failed:", failedCall);
        env->ExceptionDescribe();  // prints and clears
    }
    env->ExceptionClear();
    return true;
}

// A global reference stays valid across threads and after the current native call returns. The
// caller's own reference is left untouched.
JniObject::JniObject(JNIEnv* env, jobject object)
    : object_(object != nullptr ? env->NewGlobalRef(object) : nullptr) {}

JniObject::~JniObject() {
    if (object_ == nullptr) {
        return;
    }
    // No env (the VM is gone or the thread cannot attach): nothing to free.
    if (JNIEnv* env = currentEnv()) {
        env->DeleteGlobalRef(object_);
    }
}

std::string fromJavaString(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return {};
    }
    // Counts UTF-16 units, not characters: one emoji beyond U+FFFF counts as 2.
    const jsize length = env->GetStringLength(text);
    if (clearException(env, "a JNI string or array call") || length <= 0) {
        return {};
    }
    std::vector<jchar> units(static_cast<std::size_t>(length));
    env->GetStringRegion(text, 0, length, units.data());
    if (clearException(env, "a JNI string or array call")) {
        return {};
    }
    static_assert(sizeof(jchar) == sizeof(char16_t));
    std::u16string utf16(units.begin(), units.end());
    return utf16ToUtf8(utf16);
}

LocalRef<jstring> toJavaString(JNIEnv* env, const std::string& text) {
    const std::u16string utf16 = utf8ToUtf16(text);
    std::vector<jchar> units(utf16.begin(), utf16.end());
    // The length is passed explicitly, so a NUL inside the text survives: 'a', NUL, 'b' is sent as
    // 3 units.
    LocalRef<jstring> result(env, env->NewString(units.data(), static_cast<jsize>(units.size())));
    if (clearException(env, "a JNI string or array call")) {
        result.reset();
    }
    return result;
}

Bytes fromJavaBytes(JNIEnv* env, jbyteArray array) {
    if (array == nullptr) {
        return {};
    }
    const jsize length = env->GetArrayLength(array);
    if (clearException(env, "a JNI string or array call") || length <= 0) {
        return {};
    }
    Bytes bytes(static_cast<std::size_t>(length));
    env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(bytes.data()));
    if (clearException(env, "a JNI string or array call")) {
        return {};
    }
    return bytes;
}

LocalRef<jbyteArray> toJavaBytes(JNIEnv* env, const Bytes& bytes) {
    LocalRef<jbyteArray> array(env, env->NewByteArray(static_cast<jsize>(bytes.size())));
    if (clearException(env, "a JNI string or array call") || !array) {
        array.reset();
        return array;
    }
    // An empty input skips the copy and still returns a zero-length Java array, not null.
    if (!bytes.empty()) {
        env->SetByteArrayRegion(array.get(), 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
        if (clearException(env, "a JNI string or array call")) {
            // Dropping the array makes a failed copy show as null instead of as an array without
            // the caller's data.
            array.reset();
        }
    }
    return array;
}

}  // namespace engine::java::jni
