#include "protocol/scanner_info.h"

#include <cstdio>

std::string formatScannerClock(int year, int month, int day, int hour, int minute, int second) {
    char text[64];
    std::snprintf(text, sizeof(text), "%02d/%02d/%02d\n%02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

std::string localClockText(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        return formatScannerClock(0, 0, 0, 0, 0, 0);
    return formatScannerClock(local.tm_year + 1900 - 2000, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour, local.tm_min, local.tm_sec);
}
