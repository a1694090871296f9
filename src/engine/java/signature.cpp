/*
 * Parses JNI method signatures into kinds and checks Values against them. parseSignature moves one
 * cursor through the text, readType advances it past each type, and the result counts as valid
 * only if the cursor ends exactly at the end of the text. fits and fitsParams then compare Values
 * with those kinds without converting anything.
 */
#include "engine/java/signature.h"

#include <algorithm>

namespace engine::java::detail {

namespace {

// Reads one field type at `at`, advancing past it; false when malformed or
// not carried by Value.
bool readType(std::string_view text, std::size_t& at, TypeKind& kind) {
    if (at >= text.size()) {
        return false;
    }
    const char c = text[at];
    switch (c) {
        case 'Z':
            kind = TypeKind::Boolean;
            ++at;
            return true;
        case 'I':
            kind = TypeKind::Int;
            ++at;
            return true;
        case 'D':
            kind = TypeKind::Double;
            ++at;
            return true;
        case 'L': {
            const std::size_t end = text.find(';', at);
            // Rejects a name without its closing semicolon and the empty name "L;".
            if (end == std::string_view::npos || end == at + 1) {
                return false;
            }
            // Only the exact class String maps to String; other classes become Object. In
            // "(Ljava/lang/String;)V" the type starts at 1, the semicolon is at 18, and the cursor
            // moves on to 19, the closing parenthesis.
            kind = text.substr(at, end - at + 1) == "Ljava/lang/String;" ? TypeKind::String
                                                                         : TypeKind::Object;
            at = end + 1;
            return true;
        }
        case '[': {
            std::size_t element = at + 1;
            while (element < text.size() && text[element] == '[') {
                ++element;
            }
            if (element >= text.size()) {
                return false;
            }
            // Only a one-dimensional byte array is Bytes. For "[[B" the element lies two places
            // after the start, so it becomes Object.
            const bool bytes = element == at + 1 && text[element] == 'B';
            if (text[element] == 'L') {
                const std::size_t end = text.find(';', element);
                if (end == std::string_view::npos) {
                    return false;
                }
                // Moves to the semicolon so that the shared step below lands just past the whole
                // type, as it does for a one-letter element.
                element = end;
            } else if (std::string_view("ZBCSIJFD").find(text[element]) == std::string_view::npos) {
                return false;
            }
            kind = bytes ? TypeKind::Bytes : TypeKind::Object;
            at = element + 1;
            return true;
        }
        default:
            // B, C, S, J and F have no Value alternative.
            return false;
    }
}

}  // namespace

MethodSignature parseSignature(std::string_view signature) {
    // Starts out invalid, and each early return leaves it so. Parameters read before the error
    // stay in it, so callers must test valid first.
    MethodSignature parsed;
    if (signature.empty() || signature[0] != '(') {
        return parsed;
    }
    std::size_t at = 1;
    while (at < signature.size() && signature[at] != ')') {
        TypeKind kind{};
        if (!readType(signature, at, kind)) {
            return parsed;
        }
        parsed.params.push_back(kind);
    }
    if (at >= signature.size()) {
        return parsed;
    }
    ++at;
    // V is handled here and not in readType, which keeps it a result only: "(V)V" is refused.
    if (at < signature.size() && signature[at] == 'V') {
        parsed.result = TypeKind::Void;
        ++at;
    } else if (!readType(signature, at, parsed.result)) {
        return parsed;
    }
    // Text left over makes it invalid: "()VI" stops at 3 of 4 characters.
    parsed.valid = at == signature.size();
    return parsed;
}

// The match is strict: an int does not fit Double, and null fits none of the primitive kinds.
bool fits(TypeKind kind, const Value& value) {
    const bool null = std::holds_alternative<std::monostate>(value);
    switch (kind) {
        case TypeKind::Void:
            return null;
        case TypeKind::Boolean:
            return std::holds_alternative<bool>(value);
        case TypeKind::Int:
            return std::holds_alternative<int>(value);
        case TypeKind::Double:
            return std::holds_alternative<double>(value);
        case TypeKind::String:
            return null || std::holds_alternative<std::string>(value);
        case TypeKind::Bytes:
            return null || std::holds_alternative<Bytes>(value);
        case TypeKind::Object:
            return null || std::holds_alternative<ObjectRef>(value);
    }
    return false;
}

bool fitsParams(const MethodSignature& signature, const std::vector<Value>& args) {
    // The size test comes before the loop, which indexes both lists with one counter.
    if (!signature.valid || signature.params.size() != args.size()) {
        return false;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!fits(signature.params[i], args[i])) {
            return false;
        }
    }
    return true;
}

// A name that already uses slashes comes back unchanged, so applying this twice does no harm.
std::string normaliseClassName(std::string_view className) {
    std::string name(className);
    std::replace(name.begin(), name.end(), '.', '/');
    return name;
}

}  // namespace engine::java::detail
