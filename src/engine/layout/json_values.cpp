/*
 * Reads typed values out of JSON objects by key and answers nullopt when the key is missing or the
 * value has the wrong type or shape. The readers look the key up through member and check the type
 * before extracting, and numbers are clamped in numberValue before they are narrowed. An array is
 * taken whole or not at all: one element that is not a number discards it.
 */
#include "engine/layout/json_values.h"

#include <algorithm>
#include <cstdint>

namespace engine::layout_json {

namespace {

// Layout numbers are design units, degrees and counts: anything beyond this
// is nonsense, and casting it to float or int would be undefined.
constexpr double kLimit = 1.0e7;

std::optional<double> numberValue(const Json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    // 1e9 comes back as 1e7, which both int and float can hold; float is still exact for whole
    // numbers of that size.
    return std::clamp(value.get<double>(), -kLimit, kLimit);
}

}  // namespace

// The pointer refers into the object passed in, so use it only while that object lives unchanged.
// A key whose value is JSON null is still found; the type checks of the callers turn it into
// nullopt.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<float> number(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) {
        return std::nullopt;
    }
    auto n = numberValue(*value);
    return n ? std::optional<float>(static_cast<float>(*n)) : std::nullopt;
}

std::optional<int> integer(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) {
        return std::nullopt;
    }
    auto n = numberValue(*value);
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

std::optional<bool> boolean(const Json& object, const char* key) {
    const Json* value = member(object, key);
    // No coercion: 1 and "true" are not booleans here.
    if (!value || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::string> string(const Json& object, const char* key) {
    const Json* value = member(object, key);
    // An empty string counts as present and is returned as such, unlike a missing key.
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

namespace {

std::optional<std::pair<float, float>> pair(const Json& object, const char* key) {
    const Json* value = member(object, key);
    // The length must be exactly two, so a longer array is refused, not cut short.
    if (!value || !value->is_array() || value->size() != 2) {
        return std::nullopt;
    }
    auto a = numberValue((*value)[0]);
    auto b = numberValue((*value)[1]);
    if (!a || !b) {
        return std::nullopt;
    }
    return std::pair<float, float>{static_cast<float>(*a), static_cast<float>(*b)};
}

}  // namespace

std::optional<Vec2> vec2(const Json& object, const char* key) {
    auto p = pair(object, key);
    return p ? std::optional<Vec2>(Vec2{p->first, p->second}) : std::nullopt;
}

std::optional<Size> size(const Json& object, const char* key) {
    auto p = pair(object, key);
    if (!p) {
        return std::nullopt;
    }
    // Negative sides are raised to zero instead of being refused: [-5, 20] gives 0 by 20.
    return Size{std::max(0.0f, p->first), std::max(0.0f, p->second)};
}

std::optional<Color4B> color(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value || !value->is_array() || (value->size() != 3 && value->size() != 4)) {
        return std::nullopt;
    }
    // The fourth entry stays at 255 when the array has only three, so [255, 128, 0] is opaque.
    std::uint8_t parts[4] = {255, 255, 255, 255};
    for (std::size_t i = 0; i < value->size(); ++i) {
        auto n = numberValue((*value)[i]);
        if (!n) {
            return std::nullopt;
        }
        // Clamped before the cast, because converting an out-of-range double to an 8-bit integer
        // is undefined. 300 gives 255, -1 gives 0 and 127.9 gives 127.
        parts[i] = static_cast<std::uint8_t>(std::clamp(*n, 0.0, 255.0));
    }
    return Color4B{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace engine::layout_json

namespace engine::layout_json {

// Keeps the array's order and, unlike size, lets negative numbers through.
std::optional<std::array<float, 4>> quad(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value || !value->is_array() || value->size() != 4) {
        return std::nullopt;
    }
    std::array<float, 4> parts{};
    for (std::size_t i = 0; i < 4; ++i) {
        auto n = numberValue((*value)[i]);
        if (!n) {
            return std::nullopt;
        }
        parts[i] = static_cast<float>(*n);
    }
    return parts;
}

}  // namespace engine::layout_json
