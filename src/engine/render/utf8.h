#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// Length of the UTF-8 sequence at `i` of `text` and its code point. A
// malformed or cut-off sequence counts as one character of its own, the
// byte's value, so measuring and drawing split any text alike.
std::size_t decodeUtf8At(std::string_view text, std::size_t i, char32_t& codePoint);

}  // namespace engine
