#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/tag_data.h"

// One number per electronic tag, the same however a list file writes it and
// however the scanner reported it, so that a list entry and a read meet in
// one hash lookup.
//
//   FDX-B: the 12-digit national part as a number. A file may write it as
//          the 15-digit ISO form (country code + national part, with or
//          without a space or dash after the country code) or as the 12
//          digits alone, with or without spaces.
//   FDX-A: the scanner's form, ten hexadecimal digits, as a 40-bit number
//          with `kFdxaFlag` set, so that it never equals an FDX-B key.
namespace tag_key {

using Key = std::uint64_t;

inline constexpr Key kFdxaFlag = Key{1} << 48;

// The key of a tag number as a list file writes it; nothing when the text
// is not one of the forms above (spaces and dashes are ignored, and so are
// spaces around the whole text).
std::optional<Key> fromText(std::string_view text);

// The key of a tag the scanner reported: FDX-B's six BCD bytes (twelve
// digits), any other type's five raw bytes. Nothing when a BCD nibble is
// not a digit (no list entry can name such a tag).
std::optional<Key> fromTag(const TagData& tag);

// The tag number as the app shows it: twelve digits, or ten hex digits.
std::string toText(Key key);

}  // namespace tag_key
