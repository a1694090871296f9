#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/java/java_bridge.h"

// The in-process backend: C++ host classes play the Java side.
//
//   auto scanner = std::make_shared<engine::java::inprocess::HostObject>();
//   scanner->define("startScan", "()V", [](const auto&) { return engine::java::Value{}; });
//   scanner->define("sendData", "([BILjava/lang/String;)Z",
//                   [](const auto& args) { return engine::java::Value{true}; });
//   engine::java::inprocess::hostClass("MyBluetooth")
//       .staticMethod("getMyBluetooth", "()Ljava/lang/Object;",
//                     [scanner](const auto&) { return engine::java::Value{
//                         engine::java::ObjectRef(scanner)}; });
//   // The Java side calling a native of the table:
//   engine::java::inprocess::callNative("MyBluetooth", "readDataCallBack",
//                                       {name, uuid, engine::java::Bytes{...}});
//
// Calls are checked against the signatures the way a JVM would: a method
// looked up by a name or signature that was not defined, arguments that do
// not fit the signature, or a result of the wrong type make a failed call.
namespace engine::java::inprocess {

// A host method: receives the arguments (already checked against the
// signature) and returns the result for the signature's return type.
using Method = std::function<Value(const std::vector<Value>& args)>;

// A C++ object standing in for a Java instance.
class HostObject : public Object {
  public:
    // Adds or replaces the instance method `name` with `signature`.
    HostObject& define(const std::string& name, const std::string& signature, Method method);
    void remove(const std::string& name, const std::string& signature);
    CallResult invoke(const std::string& name, const std::string& signature,
                      const std::vector<Value>& args) const;

  private:
    std::map<std::pair<std::string, std::string>, Method> methods_;
};

// The static side of a host class.
class HostClass {
  public:
    // Adds or replaces the static method `name` with `signature`.
    HostClass& staticMethod(const std::string& name, const std::string& signature, Method method);
    void remove(const std::string& name, const std::string& signature);
    CallResult invoke(const std::string& name, const std::string& signature,
                      const std::vector<Value>& args) const;

  private:
    std::map<std::pair<std::string, std::string>, Method> methods_;
};

// The host class of that name, created empty on first use. Names are
// normalised like the bridge's ("pkg.Name" and "pkg/Name" are one class).
HostClass& hostClass(const std::string& className);
void removeHostClass(const std::string& className);
// Tests: forget every host class (the binding table is kept).
void clearHostClasses();

// The Java side calling native method `name` of `className` from the
// binding table. Without a signature the first native of that name is used.
// Fails when the native is missing or the arguments do not fit.
CallResult callNative(const std::string& className, const std::string& name,
                      const std::vector<Value>& args);
CallResult callNative(const std::string& className, const std::string& name,
                      const std::string& signature, const std::vector<Value>& args);

}  // namespace engine::java::inprocess
