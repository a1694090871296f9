/*
 * Answers bridge calls with C++ callables, in both directions. Calls towards Java find a host
 * class or object and end in runChecked, which checks the arguments, runs the method and checks
 * its result. Calls from Java go through callNative, which searches the binding table instead of
 * the host classes. Whatever is missing or does not fit comes back as a default CallResult, with
 * ok false.
 */
#include <map>
#include <memory>

#include "engine/java/inprocess_host.h"
#include "engine/java/java_bridge.h"
#include "engine/java/signature.h"

namespace engine::java {

namespace {

std::map<std::string, inprocess::HostClass>& hostClasses() {
    static std::map<std::string, inprocess::HostClass> classes;
    return classes;
}

// Runs a host method the way a JVM would treat a call: arguments must fit
// the signature, and so must the result.
CallResult runChecked(
    const std::map<std::pair<std::string, std::string>, inprocess::Method>& methods,
    const std::string& name, const std::string& signature, const std::vector<Value>& args) {
    const auto found = methods.find({name, signature});
    // An empty std::function counts as undefined; calling it would throw std::bad_function_call.
    if (found == methods.end() || !found->second) {
        return {};
    }
    const detail::MethodSignature parsed = detail::parseSignature(signature);
    if (!detail::fitsParams(parsed, args)) {
        return {};
    }
    Value result = found->second(args);
    // The method has already run, so a result that does not fit fails the call but leaves its side
    // effects in place.
    if (!detail::fits(parsed.result, result)) {
        return {};
    }
    return CallResult{true, std::move(result)};
}

}  // namespace

namespace detail {
// Nothing to resolve here: callNative reads the table afresh on each call.
void bindingRegistered(const ClassBinding& /*binding*/) {}
}  // namespace detail

CallResult callStaticMethod(const std::string& className, const std::string& method,
                            const std::string& signature, const std::vector<Value>& args) {
    auto& classes = hostClasses();
    // Uses find rather than hostClass(), which would create an empty class for an unknown name.
    const auto found = classes.find(detail::normaliseClassName(className));
    if (found == classes.end()) {
        return {};
    }
    return found->second.invoke(method, signature, args);
}

CallResult callMethod(const ObjectRef& object, const std::string& method,
                      const std::string& signature, const std::vector<Value>& args) {
    // Keeps the object alive even if the method drops the last other owner.
    const ObjectRef keep = object;
    // The cast gives null both for a null reference and for an object that is not a HostObject, so
    // the two fail alike.
    const auto* host = dynamic_cast<const inprocess::HostObject*>(keep.get());
    if (host == nullptr) {
        return {};
    }
    return host->invoke(method, signature, args);
}

namespace inprocess {

HostObject& HostObject::define(const std::string& name, const std::string& signature,
                               Method method) {
    methods_[{name, signature}] = std::move(method);
    return *this;
}

void HostObject::remove(const std::string& name, const std::string& signature) {
    methods_.erase({name, signature});
}

CallResult HostObject::invoke(const std::string& name, const std::string& signature,
                              const std::vector<Value>& args) const {
    return runChecked(methods_, name, signature, args);
}

HostClass& HostClass::staticMethod(const std::string& name, const std::string& signature,
                                   Method method) {
    methods_[{name, signature}] = std::move(method);
    return *this;
}

void HostClass::remove(const std::string& name, const std::string& signature) {
    methods_.erase({name, signature});
}

CallResult HostClass::invoke(const std::string& name, const std::string& signature,
                             const std::vector<Value>& args) const {
    return runChecked(methods_, name, signature, args);
}

// A std::map does not move its elements, so the reference holds until this class is removed or all
// are cleared, however many others are added.
HostClass& hostClass(const std::string& className) {
    return hostClasses()[detail::normaliseClassName(className)];
}

void removeHostClass(const std::string& className) {
    hostClasses().erase(detail::normaliseClassName(className));
}

void clearHostClasses() {
    hostClasses().clear();
}

CallResult callNative(const std::string& className, const std::string& name,
                      const std::vector<Value>& args) {
    return callNative(className, name, "", args);
}

CallResult callNative(const std::string& className, const std::string& name,
                      const std::string& signature, const std::vector<Value>& args) {
    const std::string wanted = detail::normaliseClassName(className);
    for (const ClassBinding& binding : bindings()) {
        if (binding.className != wanted) {
            continue;
        }
        for (const NativeMethod& native : binding.natives) {
            // An empty signature matches on the name alone, and the first hit is final. With (I)V
            // listed before (Ljava/lang/String;)V, a call passing a string and no signature stops
            // at (I)V and fails; giving the signature reaches the second.
            if (native.name != name || (!signature.empty() && native.signature != signature)) {
                continue;
            }
            const detail::MethodSignature parsed = detail::parseSignature(native.signature);
            if (!native.handler || !detail::fitsParams(parsed, args)) {
                return {};
            }
            // A copy: the native may register bindings while it runs.
            const NativeHandler handler = native.handler;
            Value result = handler(args);
            if (!detail::fits(parsed.result, result)) {
                return {};
            }
            // Returns without another loop step: the handler may have grown the table, which would
            // invalidate the iterators of both loops.
            return CallResult{true, std::move(result)};
        }
    }
    return {};
}

}  // namespace inprocess

}  // namespace engine::java
