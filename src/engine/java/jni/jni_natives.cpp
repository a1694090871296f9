/*
 * Turns a parsed JNI signature and a handler into a plain C function pointer that a JVM can call.
 * Eight entry functions per supported signature are compiled in advance, each tied to a numbered
 * handler slot. A request walks the list of shapes, and the matching one stores the handler in its
 * next free slot and returns that slot's function. When Java calls it, the arguments become
 * Values, the slot's handler runs and its result is converted back. Slots are not given back, so
 * registering one handler twice uses two.
 */
#include "engine/java/jni/jni_natives.h"

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/java/jni/jni_support.h"

namespace engine::java::jni {

namespace {

using detail::TypeKind;

// Left undefined on purpose: a shape with a parameter type that has no specialisation fails to
// compile. Each specialisation pairs the conversion with the kind used for matching, so the two
// stay in step.
template <class J>
struct Arg;

template <>
struct Arg<jboolean> {
    static constexpr TypeKind kind = TypeKind::Boolean;
    // A jboolean is an 8-bit unsigned integer; the comparison gives Value a real bool.
    static Value get(JNIEnv* /*env*/, jboolean value) { return value == JNI_TRUE; }
};

template <>
struct Arg<jint> {
    static constexpr TypeKind kind = TypeKind::Int;
    static Value get(JNIEnv* /*env*/, jint value) { return static_cast<int>(value); }
};

template <>
struct Arg<jdouble> {
    static constexpr TypeKind kind = TypeKind::Double;
    static Value get(JNIEnv* /*env*/, jdouble value) { return static_cast<double>(value); }
};

template <>
struct Arg<jstring> {
    static constexpr TypeKind kind = TypeKind::String;
    static Value get(JNIEnv* env, jstring value) {
        // Checked here because fromJavaString gives an empty string for null, and the handler
        // could then not tell null from "".
        if (value == nullptr) {
            return {};
        }
        return fromJavaString(env, value);
    }
};

template <>
struct Arg<jbyteArray> {
    static constexpr TypeKind kind = TypeKind::Bytes;
    static Value get(JNIEnv* env, jbyteArray value) {
        if (value == nullptr) {
            return {};
        }
        return fromJavaBytes(env, value);
    }
};

template <class R>
struct Result;

template <>
struct Result<void> {
    static constexpr TypeKind kind = TypeKind::Void;
};

template <>
struct Result<jboolean> {
    static constexpr TypeKind kind = TypeKind::Boolean;
    static jboolean put(JNIEnv* /*env*/, const Value& value) {
        return asBool(value) ? JNI_TRUE : JNI_FALSE;
    }
};

template <>
struct Result<jint> {
    static constexpr TypeKind kind = TypeKind::Int;
    static jint put(JNIEnv* /*env*/, const Value& value) { return asInt(value); }
};

template <>
struct Result<jstring> {
    static constexpr TypeKind kind = TypeKind::String;
    static jstring put(JNIEnv* env, const Value& value) {
        // A handler that returns no string, for example one registered for its effect only, makes
        // the Java method return null.
        if (!std::holds_alternative<std::string>(value)) {
            return nullptr;
        }
        // The reference must outlive this function to be returned to Java; without release() the
        // temporary LocalRef would delete it first.
        return toJavaString(env, std::get<std::string>(value)).release();
    }
};

template <class R, class... A>
struct Shape {
    // The limit counts per signature: a ninth ()V native gets null while (Z)V still has its own
    // eight slots.
    static constexpr std::size_t kSlots = 8;

    // Each Shape instantiation has its own array and counter. As function-local statics they are
    // built on first use, whatever the order of static initialisation.
    static std::array<NativeHandler, kSlots>& handlers() {
        static std::array<NativeHandler, kSlots> slots;
        return slots;
    }
    static std::size_t& used() {
        static std::size_t count = 0;
        return count;
    }

    // Slot is a template argument because JNI passes no user data: the function's own identity has
    // to say which handler to run.
    template <std::size_t Slot>
    static R JNICALL entry(JNIEnv* env, jobject /*objectOrClass*/, A... args) {
        const std::vector<Value> values{Arg<A>::get(env, args)...};
        // Calling an empty std::function would throw, so an empty handler yields a default Value
        // instead.
        const Value result = handlers()[Slot] ? handlers()[Slot](values) : Value{};
        if constexpr (!std::is_void_v<R>) {
            return Result<R>::put(env, result);
        }
    }

    // Bridges a run-time slot number to a compile-time template argument: the pack expands into a
    // table of all eight functions, and slot 2 picks &entry<2>.
    template <std::size_t... Slots>
    static void* entryAt(std::size_t slot, std::index_sequence<Slots...> /*all*/) {
        static constexpr std::array<R(JNICALL*)(JNIEnv*, jobject, A...), kSlots> entries{
            &entry<Slots>...};
        return reinterpret_cast<void*>(entries[slot]);
    }

    static bool matches(const detail::MethodSignature& signature) {
        const std::vector<TypeKind> params{Arg<A>::kind...};
        return signature.result == Result<R>::kind && signature.params == params;
    }

    // Expects matches() to have accepted the signature. The handler is copied into its slot before
    // the pointer is returned, so it is in place by the time Java can call the entry.
    static void* take(const NativeHandler& handler) {
        if (used() >= kSlots) {
            return nullptr;
        }
        const std::size_t slot = used()++;
        handlers()[slot] = handler;
        return entryAt(slot, std::make_index_sequence<kSlots>{});
    }
};

// The signatures natives may have. Adding one is one line here.
using Shapes = std::tuple<Shape<void>,                                // ()V
                          Shape<void, jboolean>,                      // (Z)V
                          Shape<void, jint>,                          // (I)V
                          Shape<void, jstring>,                       // (String)V
                          Shape<void, jdouble, jdouble, jdouble>,     // (DDD)V
                          Shape<void, jstring, jstring, jint>,        // (String String I)V
                          Shape<void, jstring, jstring, jboolean>,    // (String String Z)V
                          Shape<void, jstring, jstring, jbyteArray>,  // (String String [B)V
                          Shape<jboolean>,                            // ()Z
                          Shape<jboolean, jstring>,                   // (String)Z
                          Shape<jboolean, jstring, jbyteArray>,       // (String [B)Z
                          Shape<jboolean, jstring, jstring>,          // (String String)Z
                          Shape<jint>,                                // ()I
                          Shape<jstring>,                             // ()String
                          Shape<jstring, jstring>>;                   // (String)String

template <std::size_t... I>
void* findEntry(const detail::MethodSignature& signature, const NativeHandler& handler,
                std::index_sequence<I...> /*all*/) {
    // The comma expression yields true even when take() returns null, so a full pool ends the
    // search with null. For (String)Z nine shapes decline and the tenth takes the handler.
    void* found = nullptr;
    // The first shape that matches takes the handler.
    (void)((std::tuple_element_t<I, Shapes>::matches(signature)
                ? (found = std::tuple_element_t<I, Shapes>::take(handler), true)
                : false) ||
           ...);
    return found;
}

}  // namespace

void* nativeEntryFor(const detail::MethodSignature& signature, const NativeHandler& handler) {
    // A failed parse can leave a plausible shape behind: "(I" stops with one Int parameter and a
    // Void result, which would otherwise match (I)V.
    if (!signature.valid) {
        return nullptr;
    }
    return findEntry(signature, handler, std::make_index_sequence<std::tuple_size_v<Shapes>>{});
}

}  // namespace engine::java::jni
