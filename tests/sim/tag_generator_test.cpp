/*
 * Checks the generator of simulated tag reads in two ways: that a long run of records, decoded by
 * the app's own BLEReceiver, has plausible numbers, temperatures and proportions, and that equal
 * seeds give equal sequences. The seeds are fixed, so the counted proportions are the same on
 * every run and the bounds can't fail by chance.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "link/frame_codec.h"
#include "protocol/ble_receiver.h"
#include "protocol/scanner_info.h"
#include "sim/tag_generator.h"

namespace {

TEST(TagGenerator, ReadsLookLikeTagsOfAHerd) {
    sim::TagGenerator generator(sim::seedOf("herd"));
    ScannerInfo celsius;
    celsius.temperatureUnit = 0;
    const sim::ReadTime when{25, 3, 14, 10, 30, 7};
    const int reads = 1200;
    std::map<int, int> types;
    std::set<std::string> numbers;
    int repeats = 0;
    std::string previous;
    for (int i = 0; i < reads; ++i) {
        const sim::TagRecord record = generator.next(when);
        const TagData tag = BLEReceiver::decodeTagData(record.data(), &celsius);
        ++types[tag.tagType];
        const std::string number = charToString(tag.number, tag.numberLength);
        // The tag type decides the form of the number: 10 characters for this type, with no demand
        // that they be digits, and 12 digits within the national limit for the other two.
        if (tag.tagType == sim::kTypeFdxA) {
            ASSERT_EQ(number.size(), 10u);
        } else {
            ASSERT_EQ(number.size(), 12u);
            ASSERT_TRUE(std::all_of(number.begin(), number.end(), [](char c) {
                return std::isdigit(c) != 0;
            })) << number;
            // The digit check has to come first, since std::stoull throws on text that does not
            // start with a number.
            ASSERT_LE(std::stoull(number), sim::TagGenerator::kLargestNationalNumber);
        }
        if (tag.tagType == sim::kTypeFdxBWithTemperature) {
            ASSERT_GE(tag.temperature, 37.25f);
            ASSERT_LE(tag.temperature, 40.15f);
        } else {
            // 999 is what decoding gives for a tag without a temperature.
            ASSERT_EQ(tag.temperature, 999.0f);
        }
        ASSERT_EQ(tag.recordNumber, 0) << "the scanner numbers what it stores";
        ASSERT_EQ(tag.second, 7);
        // Counts only a number equal to the one just before it; an animal that returns later is
        // not a repeat.
        repeats += number == previous ? 1 : 0;
        previous = number;
        numbers.insert(number);
    }
    // A mix of the three kinds, about half plain FDX-B.
    EXPECT_EQ(types.size(), 3u);
    // With 1200 reads, each type must come up more than 100 times and plain FDX-B more than 300
    // times.
    for (const int type : {sim::kTypeFdxB, sim::kTypeFdxBWithTemperature, sim::kTypeFdxA})
        EXPECT_GT(types[type], reads / 12) << "type " << type;
    EXPECT_GT(types[sim::kTypeFdxB], reads / 4);
    // The same animal again now and then, but mostly another one.
    EXPECT_GT(repeats, reads / 12);
    EXPECT_LT(repeats, reads / 4);
    // Equal sizes mean that the run was long enough to reach the whole herd and that no two
    // animals share a number.
    EXPECT_EQ(numbers.size(), generator.herd().size());
}

TEST(TagGenerator, TheSeedDecidesEverything) {
    sim::TagGenerator a(7), b(7), c(8);
    const sim::ReadTime when{25, 1, 1, 8, 0, 0};
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(a.next(when), b.next(when)) << i;
    EXPECT_NE(a.herd()[0].number, c.herd()[0].number);
    // a and b have each made 50 records by now, so equal intervals also show that they are still
    // in step.
    EXPECT_EQ(a.nextInterval(2, 5), b.nextInterval(2, 5));
    for (int i = 0; i < 100; ++i) {
        const float pause = c.nextInterval(2, 5);
        ASSERT_GE(pause, 2.0f);
        ASSERT_LE(pause, 5.0f);
    }
    // With equal bounds only one value is possible, and it must come back exactly.
    EXPECT_EQ(c.nextInterval(3, 3), 3.0f);
}

}  // namespace
