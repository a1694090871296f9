/*
 * Converts a scanner's two-digit clock text to a checked time and to the app's long form, and
 * measures the span between two times through day numbers. parseClock decides what counts as a
 * clock: clockText reformats only what it accepts. Text that does not fit the expected form comes
 * back as text or as an empty optional, with no error raised.
 */
#include "pages/reader/scanner_values.h"

#include <cctype>
#include <cstdio>

namespace scanner_values {

namespace {

constexpr long long kSecondsPerDay = 86400;

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long daysFromCivil(long long year, long long month, long long day) {
    // Years run from March here, which puts the leap day at the end: January and February belong
    // to the year before.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 first makes the division round down for negative years: -1 gives era -1, not
    // 0.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // For 26 December the month counts as 9, so (153 * 9 + 2) / 5 = 275 days, and 25 more make day
    // 300, counted from 0 on 1 March.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

long long secondsOf(const engine::LocalTime& t) {
    return daysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600LL +
           t.minute * 60LL + t.second;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs a month from 1 to 12; isValid tests the month before it calls this.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValid(const engine::LocalTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month) &&
           t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
           t.second <= 60;
}

}  // namespace

std::string dateTimeText(const engine::LocalTime& when) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", when.year, when.month,
                  when.day, when.hour, when.minute, when.second);
    return text;
}

std::optional<engine::LocalTime> parseClock(const std::string& recordClock) {
    // Exactly "YY/MM/DD\nhh:mm:ss", two digits each.
    static constexpr char kShape[] = "00/00/00\n00:00:00";
    // sizeof counts the closing null character as well, hence the minus one: 17 characters are
    // required.
    if (recordClock.size() != sizeof kShape - 1) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < recordClock.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(recordClock[i])) != 0;
        // A '0' in the shape accepts any digit; every other character has to match exactly.
        if (kShape[i] == '0' ? !digit : recordClock[i] != kShape[i]) {
            return std::nullopt;
        }
    }
    const auto pair = [&](std::size_t at) {
        return (recordClock[at] - '0') * 10 + (recordClock[at + 1] - '0');
    };
    const engine::LocalTime when{2000 + pair(0), pair(3), pair(6), pair(9), pair(12), pair(15)};
    if (!isValid(when)) {
        return std::nullopt;
    }
    return when;
}

std::string clockText(const std::string& recordClock) {
    if (const auto when = parseClock(recordClock)) {
        return dateTimeText(*when);
    }
    std::string oneLine = recordClock;
    for (char& c : oneLine) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return oneLine;
}

long long secondsBetween(const engine::LocalTime& from, const engine::LocalTime& to) {
    return secondsOf(to) - secondsOf(from);
}

std::string addressText(const std::string& hexDigits) {
    constexpr std::size_t kDigits = 12;
    if (hexDigits.size() != kDigits) {
        return hexDigits;
    }
    std::string text;
    for (std::size_t i = 0; i < kDigits; ++i) {
        if (std::isxdigit(static_cast<unsigned char>(hexDigits[i])) == 0) {
            return hexDigits;
        }
        if (i > 0 && i % 2 == 0) {
            text += ':';
        }
        text += hexDigits[i];
    }
    return text;
}

}  // namespace scanner_values
