#pragma once

#include <optional>
#include <string>

#include "engine/local_time.h"

// How the information page writes the scanner's values for the user: one
// date-time form for the whole app (four-digit year first, as the log and
// the exports write it), the Bluetooth address in colon pairs.
namespace scanner_values {

// "2026/12/26 14:03:05".
std::string dateTimeText(const engine::LocalTime& when);
// A clock text of a scanner record ("26/12/26\n14:03:05") in the form
// above; a text that is no clock is shown as it is, on one line.
std::string clockText(const std::string& recordClock);
// The moment a record's clock text names; none when it names no valid one.
std::optional<engine::LocalTime> parseClock(const std::string& recordClock);
// Seconds from `from` to `to` (negative when `to` is earlier).
long long secondsBetween(const engine::LocalTime& from, const engine::LocalTime& to);
// "D436398A1201" as "D4:36:39:8A:12:01"; anything but twelve hexadecimal
// digits as it is.
std::string addressText(const std::string& hexDigits);

}  // namespace scanner_values
