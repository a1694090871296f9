/*
 * Checks that the engine's local time agrees with the C library's while no source is set, and that
 * a source set by the caller replaces the clock until it is cleared. The source is global state,
 * so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/local_time.h"

namespace {

using engine::LocalTime;

// The C library counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2 and
// leaves as 2024 and 3.
LocalTime fromC(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

class LocalTimeTest : public ::testing::Test {
  protected:
    void TearDown() override { engine::setLocalTimeSource(nullptr); }
};

TEST_F(LocalTimeTest, SystemClockGivesCalendarFields) {
    // The second may change between the reads, so the clock is taken on both sides and a match
    // with either one will do.
    const std::time_t before = std::time(nullptr);
    const LocalTime now = engine::getLocalTime();
    const std::time_t after = std::time(nullptr);
    // Full year and a month counted from 1, as the C library's fields are not.
    EXPECT_TRUE(now == fromC(before) || now == fromC(after));
    EXPECT_GE(now.year, 2000);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

TEST_F(LocalTimeTest, SourceStandsInForTheClockUntilCleared) {
    const LocalTime march{2024, 3, 5, 9, 7, 2};
    int reads = 0;
    engine::setLocalTimeSource([&] {
        ++reads;
        return march;
    });
    EXPECT_EQ(engine::getLocalTime(), march);
    EXPECT_EQ(engine::getLocalTime(), march);
    EXPECT_EQ(reads, 2) << "read anew each time";

    engine::setLocalTimeSource(nullptr);
    EXPECT_NE(engine::getLocalTime(), march);
    EXPECT_EQ(reads, 2);
}

}  // namespace
