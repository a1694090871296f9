// How the information page writes the scanner's clock and address.
#include <gtest/gtest.h>

#include <string>

#include "pages/reader/scanner_values.h"

namespace {

using scanner_values::addressText;
using scanner_values::clockText;
using scanner_values::parseClock;
using scanner_values::secondsBetween;

TEST(ScannerValues, TheClockReadsYearFirstWithFourDigitsOnOneLine) {
    struct Case {
        std::string record;
        std::string shown;
    };
    const Case cases[] = {
        {"26/12/26\n14:03:05", "2026/12/26 14:03:05"},
        {"24/02/29\n00:00:00", "2024/02/29 00:00:00"},
        {"00/01/01\n23:59:59", "2000/01/01 23:59:59"},
        // No clock (bad digits, impossible dates): as it is, on one line.
        {"25/02/29\n10:00:00", "25/02/29 10:00:00"},
        {"24/13/01\n10:00:00", "24/13/01 10:00:00"},
        {"2A/01/01\n10:00:00", "2A/01/01 10:00:00"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clockText(c.record), c.shown) << c.record;
    }
    // The date is good and only the hour is out of range, so one bad field is enough for
    // parseClock to give no clock at all.
    EXPECT_FALSE(parseClock("24/01/01\n25:00:00"));
}

TEST(ScannerValues, SecondsBetweenCrossDaysAndYears) {
    const auto a = parseClock("26/12/31\n23:59:30");
    const auto b = parseClock("27/01/01\n00:00:35");
    // Both clocks are dereferenced below, so the test has to stop here if either failed to parse.
    ASSERT_TRUE(a && b);
    // 30 seconds are left of the old year and 35 have passed of the new one, which makes 65. The
    // sign follows the order of the arguments.
    EXPECT_EQ(secondsBetween(*a, *b), 65);
    EXPECT_EQ(secondsBetween(*b, *a), -65);
    // 2024 is a leap year: noon on 28 February to noon on 1 March passes through the 29th, so it
    // is two days, 172800 seconds.
    EXPECT_EQ(secondsBetween(*parseClock("24/02/28\n12:00:00"), *parseClock("24/03/01\n12:00:00")),
              2 * 86400);
}

TEST(ScannerValues, TheAddressIsWrittenInColonPairs) {
    EXPECT_EQ(addressText("D436398A1201"), "D4:36:39:8A:12:01");
    EXPECT_EQ(addressText("001A2B3C4D5E"), "00:1A:2B:3C:4D:5E");
    // Anything else as it came.
    EXPECT_EQ(addressText(""), "");
    EXPECT_EQ(addressText("D436398A12"), "D436398A12");
    // Twelve characters are not enough: G is no hexadecimal digit, so the text stays without
    // colons.
    EXPECT_EQ(addressText("D436398A12G1"), "D436398A12G1");
}

}  // namespace
