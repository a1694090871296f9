#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/types.h"

// Reading typed values out of layout JSON without throwing: a key that is
// missing or of the wrong type gives nothing.
namespace engine::layout_json {

using Json = nlohmann::json;

const Json* member(const Json& object, const char* key);
std::optional<float> number(const Json& object, const char* key);
std::optional<int> integer(const Json& object, const char* key);
std::optional<bool> boolean(const Json& object, const char* key);
std::optional<std::string> string(const Json& object, const char* key);
// [x, y] / [width, height].
std::optional<Vec2> vec2(const Json& object, const char* key);
std::optional<Size> size(const Json& object, const char* key);
// [r, g, b] or [r, g, b, a], each 0..255.
std::optional<Color4B> color(const Json& object, const char* key);
// Four numbers.
std::optional<std::array<float, 4>> quad(const Json& object, const char* key);

}  // namespace engine::layout_json
