/*
 * Formats clock values as two lines of zero-padded text, date above time; the phone's year is
 * first reduced by 2000, so 2024 shows as 24.
 */
#include "protocol/scanner_info.h"

#include <cstdio>

std::string formatScannerClock(int year, int month, int day, int hour, int minute, int second) {
    char text[64];
    std::snprintf(text, sizeof(text), "%02d/%02d/%02d\n%02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

std::string localClockText(const engine::LocalTime& when) {
    return formatScannerClock(when.year - 2000, when.month, when.day, when.hour, when.minute,
                              when.second);
}
