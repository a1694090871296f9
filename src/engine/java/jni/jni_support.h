#pragma once

#include <jni.h>

#include <string>
#include <utility>

#include "engine/java/java_bridge.h"

namespace engine::java::jni {

// The JavaVM kept by JNI_OnLoad; null before it ran.
JavaVM* javaVM();
void setJavaVM(JavaVM* vm);
// The calling thread's JNIEnv, attaching the thread when it is not yet;
// null when there is no VM.
JNIEnv* currentEnv();

// True when an exception was pending; it is cleared. With a `failedCall`
// name it is first described on stderr under that name, so a failed call
// leaves a trace; without, it goes quietly (a class or method not found).
bool clearException(JNIEnv* env, const char* failedCall);

// Owns one local reference and deletes it when it goes out of scope, so a
// call that runs inside a long native call does not pile up references.
template <class T = jobject>
class LocalRef {
  public:
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    LocalRef(LocalRef&& other) noexcept
        : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env_ = other.env_;
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }
    ~LocalRef() { reset(); }

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // Hands the reference over (a native returning it to Java).
    T release() { return std::exchange(ref_, nullptr); }
    void reset() {
        if (ref_ != nullptr) {
            env_->DeleteLocalRef(ref_);
            ref_ = nullptr;
        }
    }

  private:
    JNIEnv* env_;
    T ref_;
};

// A Java object held by native code: one global reference.
class JniObject : public Object {
  public:
    JniObject(JNIEnv* env, jobject object);
    ~JniObject() override;
    JniObject(const JniObject&) = delete;
    JniObject& operator=(const JniObject&) = delete;
    jobject get() const { return object_; }

  private:
    jobject object_;
};

// Strings through the UTF-16 calls, so they are real UTF-8 on our side. On
// failure (a pending exception) they give an empty string / null.
std::string fromJavaString(JNIEnv* env, jstring text);
LocalRef<jstring> toJavaString(JNIEnv* env, const std::string& text);
// Byte arrays through the region calls.
Bytes fromJavaBytes(JNIEnv* env, jbyteArray array);
LocalRef<jbyteArray> toJavaBytes(JNIEnv* env, const Bytes& bytes);

}  // namespace engine::java::jni
