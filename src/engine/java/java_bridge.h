#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine::java {

// Calls from native code into the app's Java side. One interface, two
// backends chosen at link time: JNI (a real JVM, on the phone or a desktop
// JVM) and in-process (host classes written in C++, used by the tests and the
// desktop host). A class or method that cannot be found makes the call a
// silent no-op that reports failure; a Java exception is cleared and
// reported as a failed call too.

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
// class `className` ("pkg/Name" or "pkg.Name").
CallResult callStaticMethod(const std::string& className, const std::string& method,
                            const std::string& signature, const std::vector<Value>& args);

// Calls an instance method on `object`.
CallResult callMethod(const ObjectRef& object, const std::string& method,
                      const std::string& signature, const std::vector<Value>& args);

// Convenience accessors for results.
bool asBool(const CallResult& result, bool fallback = false);
ObjectRef asObject(const CallResult& result);

}  // namespace engine::java
