/*
 * Decodes one UTF-8 character at a time; the index must lie inside the text, and the result is at
 * least 1, so loops advance.
 */
#include "engine/render/utf8.h"

namespace engine {

std::size_t decodeUtf8At(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (lead >= 0xF8 || i + length > text.size()) {
        length = 1;
    }
    if (length == 1) {
        codePoint = lead;
        return 1;
    }
    // Keeps the lead byte's payload bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            codePoint = lead;
            return 1;
        }
        value = (value << 6) | (next & 0x3F);
    }
    codePoint = value;
    return length;
}

}  // namespace engine
