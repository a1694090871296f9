/*
 * Checks formatString against the text printf would give, including results that are empty, very
 * long or hold a zero byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/string_format.h"

namespace {

using engine::formatString;

// The formats the rows and the information page use, and the edges of the
// length a result may have.
TEST(StringFormatTest, FormatsLikePrintfAtAnyLength) {
    struct Case {
        std::string got;
        std::string expected;
    };
    const std::string big(100000, 'a');
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. The big
    // string gives a result of 100002 characters.
    const Case cases[] = {
        {formatString("%02d/%02d/%02d\n%02d:%02d:%02d", 24, 3, 5, 9, 7, 2), "24/03/05\n09:07:02"},
        {formatString("%.5f%c, %.5f%c", 8.54321, 'E', 47.1, 'N'), "8.54321E, 47.10000N"},
        {formatString("20%02d/%02d/%02d", 4, 12, 31), "2004/12/31"},
        {formatString("%.1f", 999.0), "999.0"},
        {formatString("%d", -2147483647 - 1), "-2147483648"},
        {formatString("%s", ""), ""},
        {formatString("%c%s%%", 'x', "yz"), "xyz%"},
        {formatString("<%s>", big.c_str()), "<" + big + ">"},
        {formatString("a%cb", '\0'), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        // Compares lengths as well: with a zero byte inside, "a\0b" must keep 3 characters, where
        // a result read as a C string would stop after 1.
        EXPECT_EQ(c.got.size(), c.expected.size());
        EXPECT_EQ(c.got, c.expected);
    }
}

}  // namespace
