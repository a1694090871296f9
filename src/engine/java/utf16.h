#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Java strings are UTF-16; the app's strings are UTF-8. JNI's own "modified
// UTF-8" calls write NUL as two bytes and characters beyond U+FFFF as two
// three-byte halves, so the bridge converts through UTF-16 with these.
namespace engine::java {

// Malformed UTF-8 (bad or truncated sequences, overlong forms, encoded
// surrogates, values past U+10FFFF) becomes U+FFFD, one per bad sequence.
std::u16string utf8ToUtf16(std::string_view text);

// An unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(const char16_t* text, std::size_t length);
inline std::string utf16ToUtf8(const std::u16string& text) {
    return utf16ToUtf8(text.data(), text.size());
}

}  // namespace engine::java
