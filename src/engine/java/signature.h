#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/java/java_bridge.h"

// Shared by both backends: JNI signatures and class names.
namespace engine::java::detail {

enum class TypeKind { Void, Boolean, Int, Double, String, Bytes, Object };

struct MethodSignature {
    bool valid = false;  // false: malformed, or a type Value cannot carry
    std::vector<TypeKind> params;
    TypeKind result = TypeKind::Void;
};

MethodSignature parseSignature(std::string_view signature);

// True when `value` can stand for a Java value of that type (null, i.e.
// std::monostate, for reference types; nothing but std::monostate for V).
bool fits(TypeKind kind, const Value& value);
// Arguments that fit the parameters, one for one.
bool fitsParams(const MethodSignature& signature, const std::vector<Value>& args);

// "pkg.Name" becomes "pkg/Name"; a plain name is kept as it is.
std::string normaliseClassName(std::string_view className);

// Called by registerBinding with each binding as it was given, so the
// backend can resolve it (JNI) or ignore it (in-process).
void bindingRegistered(const ClassBinding& binding);

}  // namespace engine::java::detail
