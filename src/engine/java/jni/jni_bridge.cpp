/*
 * Carries calls from C++ into a JVM over JNI and installs the table's natives there. Both call
 * paths need a JNI environment, check the arguments against the parsed signature, find a method id
 * and hand over to invoke, which converts the arguments, makes the call and converts the result.
 * Classes and method ids are cached in one shared map, filled by bindings or by the first static
 * call that needs them. JNI_OnLoad stores the VM and then resolves what was registered up to that
 * point.
 */
#include <jni.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/java/java_bridge.h"
#include "engine/java/jni/jni_library.h"
#include "engine/java/jni/jni_natives.h"
#include "engine/java/jni/jni_support.h"
#include "engine/java/signature.h"
#include "engine/log/log.h"

#ifndef VANTREL_JAVA_PACKAGE
#error "VANTREL_JAVA_PACKAGE names the app's Java package (set by CMake)"
#endif

namespace engine::java {

namespace {

using detail::MethodSignature;
using detail::TypeKind;
using jni::LocalRef;

// A class resolved once: its global reference and the method ids of the
// methods the table (or an earlier call) named.
struct ResolvedClass {
    // A global reference outlives the native call that made it and keeps the class from being
    // unloaded, which would invalidate the method ids below.
    jclass cls = nullptr;
    // Keyed by name, signature and isStatic, since static and instance ids come from different JNI
    // look-ups and are not interchangeable.
    std::map<std::tuple<std::string, std::string, bool>, jmethodID> methods;
};

std::map<std::string, ResolvedClass>& resolvedClasses() {
    static std::map<std::string, ResolvedClass> classes;
    return classes;
}

// "MyBluetooth" lives in the app's package; "java/lang/String" is as given.
std::string qualifiedName(const std::string& className) {
    const std::string name = detail::normaliseClassName(className);
    // With the package "com/vantrel/app", "MyBluetooth" becomes "com/vantrel/app/MyBluetooth", the
    // slash form FindClass expects.
    if (name.find('/') != std::string::npos) {
        return name;
    }
    return std::string(VANTREL_JAVA_PACKAGE) + "/" + name;
}

// The class, resolved and kept as a global ref on first use; null (and no
// pending exception) when the JVM does not know it.
ResolvedClass* resolveClass(JNIEnv* env, const std::string& className) {
    const std::string name = qualifiedName(className);
    auto& classes = resolvedClasses();
    const auto found = classes.find(name);
    if (found != classes.end()) {
        return &found->second;
    }
    LocalRef<jclass> local(env, env->FindClass(name.c_str()));
    // A failed FindClass leaves an exception pending, and most JNI calls are not allowed until it
    // is cleared. The failure is not cached, so a later call tries again.
    if (jni::clearException(env, nullptr) || !local) {
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local.get()));
    if (global == nullptr) {
        return nullptr;
    }
    // Entered only once the global reference exists, so a cached entry has its class set. Map
    // elements do not move, so the returned pointer stays good as other classes are added.
    ResolvedClass& entry = classes[name];
    entry.cls = global;
    return &entry;
}

jmethodID resolveMethod(JNIEnv* env, ResolvedClass& entry, const std::string& method,
                        const std::string& signature, bool isStatic) {
    const auto key = std::make_tuple(method, signature, isStatic);
    const auto found = entry.methods.find(key);
    if (found != entry.methods.end()) {
        return found->second;
    }
    const jmethodID id = isStatic
                             ? env->GetStaticMethodID(entry.cls, method.c_str(), signature.c_str())
                             : env->GetMethodID(entry.cls, method.c_str(), signature.c_str());
    // A missing method is a silent no-op, as on the phone.
    if (jni::clearException(env, nullptr) || id == nullptr) {
        return nullptr;
    }
    // Only ids that were found are cached; a missing method is looked up again next time.
    entry.methods[key] = id;
    return id;
}

void registerNatives(JNIEnv* env, ResolvedClass& entry, const ClassBinding& binding) {
    for (const NativeMethod& native : binding.natives) {
        // Java will call this address as a C function taking the signature's argument types, so
        // the entry is chosen from the parsed signature. Null means there is none to use, and the
        // native is skipped.
        void* function =
            jni::nativeEntryFor(detail::parseSignature(native.signature), native.handler);
        if (function == nullptr) {
            engine::log::error("no JNI entry for native %s.%s%s", binding.className.c_str(),
                               native.name.c_str(), native.signature.c_str());
            continue;
        }
        // One at a time, so a native the Java class lacks does not keep the
        // others from being registered.
        JNINativeMethod method{const_cast<char*>(native.name.c_str()),
                               const_cast<char*>(native.signature.c_str()), function};
        if (env->RegisterNatives(entry.cls, &method, 1) != JNI_OK) {
            // RegisterNatives raises NoSuchMethodError for a native the class does not declare; it
            // has to be cleared before the next one is registered.
            jni::clearException(env, nullptr);
            engine::log::error("class %s has no native %s%s", binding.className.c_str(),
                               native.name.c_str(), native.signature.c_str());
        }
    }
}

void resolveBinding(JNIEnv* env, const ClassBinding& binding) {
    ResolvedClass* entry = resolveClass(env, binding.className);
    if (entry == nullptr) {
        return;
    }
    for (const JavaMethod& method : binding.methods) {
        // The returned id is ignored: the call is made to fill the cache that callStaticMethod and
        // instanceMethod search later.
        resolveMethod(env, *entry, method.name, method.signature, method.isStatic);
    }
    registerNatives(env, *entry, binding);
}

// Arguments as jvalues; the local refs made for strings and arrays live in
// `locals` until the call is over.
bool toJavaArgs(JNIEnv* env, const MethodSignature& signature, const std::vector<Value>& args,
                std::vector<jvalue>& values, std::vector<LocalRef<jobject>>& locals) {
    // Relies on fitsParams having passed: params[i] must exist for each argument, and the plain
    // std::get calls below throw if the type differs.
    values.resize(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        jvalue& out = values[i];
        // Null is the default, so a std::monostate passed for a string, array or object reaches
        // Java as null.
        out.l = nullptr;
        const Value& arg = args[i];
        switch (signature.params[i]) {
            case TypeKind::Boolean:
                out.z = std::get<bool>(arg) ? JNI_TRUE : JNI_FALSE;
                break;
            case TypeKind::Int:
                out.i = std::get<int>(arg);
                break;
            case TypeKind::Double:
                out.d = std::get<double>(arg);
                break;
            case TypeKind::String:
                if (const auto* text = std::get_if<std::string>(&arg)) {
                    LocalRef<jstring> string = jni::toJavaString(env, *text);
                    if (!string) {
                        return false;
                    }
                    out.l = string.get();
                    // Ownership moves to `locals`, so the reference outlasts this block and is
                    // still valid while Java runs.
                    locals.emplace_back(env, string.release());
                }
                break;
            case TypeKind::Bytes:
                if (const auto* bytes = std::get_if<Bytes>(&arg)) {
                    LocalRef<jbyteArray> array = jni::toJavaBytes(env, *bytes);
                    if (!array) {
                        return false;
                    }
                    out.l = array.get();
                    locals.emplace_back(env, array.release());
                }
                break;
            case TypeKind::Object:
                if (const auto* object = std::get_if<ObjectRef>(&arg)) {
                    // The reference is borrowed, not copied: the ObjectRef in `args` keeps its
                    // holder alive during the call.
                    const auto* held = dynamic_cast<const jni::JniObject*>(object->get());
                    out.l = held != nullptr ? held->get() : nullptr;
                }
                break;
            case TypeKind::Void:
                return false;
        }
    }
    return true;
}

// Takes ownership of the local reference `object`. A Java null becomes std::monostate whatever the
// kind, so callers see no value rather than an empty string or array.
Value objectResult(JNIEnv* env, TypeKind kind, jobject object) {
    LocalRef<jobject> result(env, object);
    if (!result) {
        return {};
    }
    switch (kind) {
        case TypeKind::String:
            return jni::fromJavaString(env, static_cast<jstring>(result.get()));
        case TypeKind::Bytes:
            return jni::fromJavaBytes(env, static_cast<jbyteArray>(result.get()));
        default:
            return ObjectRef(std::make_shared<jni::JniObject>(env, result.get()));
    }
}

// One call into Java, static (`object` null) or on an object. A pending
// exception afterwards is described, cleared and makes the call fail.
CallResult invoke(JNIEnv* env, jclass cls, jobject object, jmethodID id, const std::string& method,
                  const MethodSignature& signature, const std::vector<Value>& args) {
    std::vector<jvalue> values;
    std::vector<LocalRef<jobject>> locals;
    if (!toJavaArgs(env, signature, args, values, locals)) {
        return {};
    }
    const jvalue* argv = values.empty() ? nullptr : values.data();
    // The receiver alone decides the kind of call. On an object `cls` is not used, which is why
    // callMethod can pass null for it.
    const bool isStatic = object == nullptr;
    Value result;
    switch (signature.result) {
        case TypeKind::Void:
            isStatic ? env->CallStaticVoidMethodA(cls, id, argv)
                     : env->CallVoidMethodA(object, id, argv);
            break;
        case TypeKind::Boolean:
            result = (isStatic ? env->CallStaticBooleanMethodA(cls, id, argv)
                               : env->CallBooleanMethodA(object, id, argv)) == JNI_TRUE;
            break;
        case TypeKind::Int:
            result = static_cast<int>(isStatic ? env->CallStaticIntMethodA(cls, id, argv)
                                               : env->CallIntMethodA(object, id, argv));
            break;
        case TypeKind::Double:
            result = static_cast<double>(isStatic ? env->CallStaticDoubleMethodA(cls, id, argv)
                                                  : env->CallDoubleMethodA(object, id, argv));
            break;
        case TypeKind::String:
        case TypeKind::Bytes:
        case TypeKind::Object: {
            jobject returned = isStatic ? env->CallStaticObjectMethodA(cls, id, argv)
                                        : env->CallObjectMethodA(object, id, argv);
            // Checked before the conversion, because objectResult makes JNI calls that are not
            // allowed while an exception is pending.
            if (jni::clearException(env, method.c_str())) {
                if (returned != nullptr) {
                    env->DeleteLocalRef(returned);
                }
                return {};
            }
            result = objectResult(env, signature.result, returned);
            break;
        }
    }
    // Covers the void and primitive calls, whose returned value means nothing after a throw, and
    // anything the conversion above left pending.
    if (jni::clearException(env, method.c_str())) {
        return {};
    }
    return CallResult{true, std::move(result)};
}

// The method id for `object`: from a resolved class the object belongs to,
// else looked up on the object's own class.
jmethodID instanceMethod(JNIEnv* env, jobject object, const std::string& method,
                         const std::string& signature) {
    const auto key = std::make_tuple(method, signature, false);
    for (auto& [name, entry] : resolvedClasses()) {
        // IsInstanceOf accepts subclasses, so an id cached for a base class or interface serves
        // this object too, and the call still dispatches to its override.
        if (entry.methods.count(key) != 0 && env->IsInstanceOf(object, entry.cls)) {
            return entry.methods[key];
        }
    }
    LocalRef<jclass> cls(env, env->GetObjectClass(object));
    if (!cls) {
        return nullptr;
    }
    // Instance ids enter the cache only through bindings, so one found here is looked up again at
    // the next call.
    const jmethodID id = env->GetMethodID(cls.get(), method.c_str(), signature.c_str());
    if (jni::clearException(env, nullptr)) {
        return nullptr;
    }
    return id;
}

}  // namespace

namespace jni {

// Function-local, so the handler exists whenever setLibraryLoadHandler runs, even from a static
// initialiser in another source file.
std::function<void()>& libraryLoadHandler() {
    static std::function<void()> handler;
    return handler;
}

void setLibraryLoadHandler(std::function<void()> handler) {
    libraryLoadHandler() = std::move(handler);
}

}  // namespace jni

namespace detail {

void bindingRegistered(const ClassBinding& binding) {
    // Before JNI_OnLoad the table is only collected; JNI_OnLoad resolves it.
    if (JNIEnv* env = jni::currentEnv()) {
        // Resolves just the entries passed in; the class itself comes from the cache when an
        // earlier binding or call resolved it.
        resolveBinding(env, binding);
    }
}

}  // namespace detail

CallResult callStaticMethod(const std::string& className, const std::string& method,
                            const std::string& signature, const std::vector<Value>& args) {
    JNIEnv* env = jni::currentEnv();
    if (env == nullptr) {
        return {};
    }
    const MethodSignature parsed = detail::parseSignature(signature);
    if (!detail::fitsParams(parsed, args)) {
        return {};
    }
    ResolvedClass* entry = resolveClass(env, className);
    if (entry == nullptr) {
        return {};
    }
    const jmethodID id = resolveMethod(env, *entry, method, signature, true);
    if (id == nullptr) {
        return {};
    }
    // The joined name only labels the call if Java throws; the look-up is already done.
    return invoke(env, entry->cls, nullptr, id, className + "." + method, parsed, args);
}

CallResult callMethod(const ObjectRef& object, const std::string& method,
                      const std::string& signature, const std::vector<Value>& args) {
    JNIEnv* env = jni::currentEnv();
    const auto* held = dynamic_cast<const jni::JniObject*>(object.get());
    // A null reference and an object of another backend both leave `held` null, so neither reaches
    // JNI.
    if (env == nullptr || held == nullptr || held->get() == nullptr) {
        return {};
    }
    const MethodSignature parsed = detail::parseSignature(signature);
    if (!detail::fitsParams(parsed, args)) {
        return {};
    }
    const jmethodID id = instanceMethod(env, held->get(), method, signature);
    if (id == nullptr) {
        return {};
    }
    return invoke(env, nullptr, held->get(), id, method, parsed, args);
}

}  // namespace engine::java

// The JVM loads the library: keep the VM, then resolve the classes and
// register the natives that the layers put in the table while loading.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    // Before the VM is known, so what it registers is only collected and
    // resolved once, below.
    if (const auto& handler = engine::java::jni::libraryLoadHandler())
        handler();
    // Has to come before currentEnv, which needs the VM to give an environment.
    engine::java::jni::setJavaVM(vm);
    JNIEnv* env = engine::java::jni::currentEnv();
    if (env == nullptr) {
        // JNI_ERR makes the JVM reject the library, so loading it fails with UnsatisfiedLinkError.
        return JNI_ERR;
    }
    // A copy: resolving must not see the table change under it.
    const std::vector<engine::java::ClassBinding> table = engine::java::bindings();
    // Inside JNI_OnLoad, FindClass uses the class loader that loaded the library. On a thread
    // attached from native code it falls back to the system loader, which on Android does not see
    // the app's classes, so caching them here matters for later calls. A class that is not found
    // is skipped and does not stop the load.
    for (const engine::java::ClassBinding& binding : table) {
        engine::java::resolveBinding(env, binding);
    }
    return JNI_VERSION_1_6;
}
