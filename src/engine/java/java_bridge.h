#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine::java {

// Calls between native code and the app's Java side. One interface, two
// backends chosen at link time: JNI (a real JVM, on the phone or a desktop
// JVM; target vantrel_jni) and in-process (host classes written in C++, used
// by the tests and the desktop host; target vantrel_java_inprocess, see
// inprocess_host.h). A class or method that cannot be found makes the call a
// silent no-op that reports failure; a Java exception is cleared and
// reported as a failed call too.
//
// Class names are written without the package ("MyBluetooth"): the JNI
// backend places them in the app's Java package (VANTREL_JAVA_PACKAGE,
// "com/vantrel/app"). A name holding '/' or '.' is taken as fully qualified.
//
// Signatures are JNI signatures built from these types, which map onto Value:
//   V (no value: std::monostate)   Z bool   I int   D double
//   Ljava/lang/String; std::string (UTF-8; a null string is std::monostate)
//   [B Bytes   any other L...; or [... ObjectRef (null: std::monostate)

// An object reference of the backend (a global ref under JNI).
class Object {
  public:
    virtual ~Object() = default;
};
using ObjectRef = std::shared_ptr<Object>;

using Bytes = std::vector<unsigned char>;

// Arguments and results. Strings are UTF-8 in both directions.
using Value = std::variant<std::monostate, bool, int, double, std::string, Bytes, ObjectRef>;

struct CallResult {
    bool ok = false;  // false: class, method or object missing, or Java threw
    Value value;      // std::monostate for "V" methods
};

// Calls the static method `method` with JNI signature `signature` of the
// class `className`.
CallResult callStaticMethod(const std::string& className, const std::string& method,
                            const std::string& signature, const std::vector<Value>& args);

// Calls an instance method on `object`.
CallResult callMethod(const ObjectRef& object, const std::string& method,
                      const std::string& signature, const std::vector<Value>& args);

// Convenience accessors: the value when it has that type, else the fallback.
bool asBool(const CallResult& result, bool fallback = false);
ObjectRef asObject(const CallResult& result);
bool asBool(const Value& value, bool fallback = false);
int asInt(const Value& value, int fallback = 0);
double asDouble(const Value& value, double fallback = 0);
std::string asString(const Value& value);
Bytes asBytes(const Value& value);

// The declarative table of the app's Java classes: the methods native code
// calls (resolved once under JNI: class global refs and method ids) and the
// native methods Java calls (registered with RegisterNatives under JNI; under
// the in-process backend a host invokes them with callNative). Layers add
// their classes with registerBinding; the engine knows none of them.

// A native method: receives the Java arguments as Values (the Java object or
// class is not passed) and returns the result for the signature's return
// type (std::monostate for "V").
using NativeHandler = std::function<Value(const std::vector<Value>& args)>;

struct NativeMethod {
    std::string name;
    std::string signature;
    NativeHandler handler;
};

struct JavaMethod {
    std::string name;
    std::string signature;
    bool isStatic = false;
};

struct ClassBinding {
    std::string className;
    std::vector<JavaMethod> methods;  // called from native code
    std::vector<NativeMethod> natives;
};

// Adds a class to the table; a class already there gains the new methods
// and natives (an entry with the same name and signature is replaced).
// Under JNI, entries added before JNI_OnLoad are resolved there; later ones
// at once.
void registerBinding(const ClassBinding& binding);

// The table as registered so far, in registration order.
const std::vector<ClassBinding>& bindings();

}  // namespace engine::java
