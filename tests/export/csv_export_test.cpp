/*
 * Tests the CSV export of tag records from the single number up to the saved file. Row cases start
 * from one example record, change a few fields and compare the whole text with the expected row.
 * Log tests feed the exporter packed record bytes, directly or through the settings store, while
 * memory tests pass a list of records. File tests use scratch directories for both resources and
 * output.
 */
#include "pages/memory/csv_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <locale>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "pages/memory/to_string_android.h"
#include "text/support/scratch_dir.h"

namespace {

// Traced through the row: the six number bytes print as 000985123456, year 24 as 2024, record
// number 0 as nothing, and the longitude is rounded to six significant digits, 113.935.
// kExampleRow must change together with these values.
TagData exampleTag() {
    TagData tag;
    tag.tagType = 1;
    tag.recordNumber = 0;
    const unsigned char number[] = {0x00, 0x09, 0x85, 0x12, 0x34, 0x56};
    std::memcpy(tag.number, number, sizeof number);
    tag.numberLength = 6;
    tag.year = 24;
    tag.month = 3;
    tag.day = 5;
    tag.hour = 8;
    tag.minute = 7;
    tag.second = 6;
    tag.longitude = 113.9345678;
    tag.latitude = 22.5;
    tag.temperatureUnit = 0;
    tag.temperature = 999;
    return tag;
}

// The line break leads the row, so rows can follow a header that has none at its end. Quotes keep
// the two coordinates in one field despite their comma.
const std::string kExampleRow =
    "\r\nFDX-B,,000985123456,2024/03/05 08:07:06,\"113.935, 22.5\",999.0C";

// Lays the records end to end as raw bytes, the form in which the log is stored; this relies on
// TagData being copyable by memcpy.
std::vector<unsigned char> recordsOf(const std::vector<TagData>& tags) {
    std::vector<unsigned char> bytes(tags.size() * sizeof(TagData));
    for (std::size_t i = 0; i < tags.size(); ++i) {
        std::memcpy(bytes.data() + i * sizeof(TagData), &tags[i], sizeof(TagData));
    }
    return bytes;
}

TEST(ToStringAndroid, WritesLikeADefaultStream) {
    EXPECT_EQ(to_stringAndroid<int>(0), "0");
    EXPECT_EQ(to_stringAndroid<int>(-42), "-42");
    EXPECT_EQ(to_stringAndroid<int>(2147483647), "2147483647");
    struct Case {
        double value;
        const char* text;
    };
    // A default stream keeps six significant digits and drops trailing zeros. It turns to an
    // exponent below 0.0001 or from a million up, so 0.0001 stays plain while 1234567 becomes
    // 1.23457e+06.
    const Case cases[] = {
        {113.9345678, "113.935"},
        {22.5, "22.5"},
        {100.0, "100"},
        {0.0, "0"},
        {-0.00001234, "-1.234e-05"},
        {1234567.0, "1.23457e+06"},
        {1e20, "1e+20"},
        {-180.0, "-180"},
        {0.0001, "0.0001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_stringAndroid<double>(c.value), c.text) << c.value;
    }
}

// The phone's language may write "113,25" and group digits; the export
// must not follow it, or the coordinate's comma would split the field.
TEST(ToStringAndroid, NumbersIgnoreTheGlobalLocale) {
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale owns the new facet and deletes it. Streams made from here on take this global
    // locale unless told otherwise, so 12345 could come out as 12.345.
    const std::locale saved =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    TagData tag = exampleTag();
    tag.longitude = 113.25;
    tag.latitude = -22.5;
    tag.recordNumber = 12345;
    tag.temperature = 37.5F;
    const std::string row = csv_export::rowForTag(tag);
    const std::string number = to_stringAndroid<double>(1234.5);
    // Restored before the checks, so that neither their messages nor later tests run under the
    // comma locale.
    std::locale::global(saved);

    EXPECT_EQ(row, "\r\nFDX-B,12345,000985123456,2024/03/05 08:07:06,\"113.25, -22.5\",37.5C");
    EXPECT_EQ(number, "1234.5");
}

struct RowCase {
    const char* name;
    void (*change)(TagData&);
    std::string row;
};

// Must stay below kExampleRow: both are built at start-up in the order of definition, and some
// entries copy that string.
const RowCase kRowCases[] = {
    {"ExampleTag", [](TagData&) {}, kExampleRow},
    {"FdxAFahrenheit",
     [](TagData& t) {
         t.tagType = 3;
         t.numberLength = 5;
         t.recordNumber = 17;
         t.temperatureUnit = 1;
         t.temperature = 37.5F;
     },
     "\r\nFDX-A,17,0009851234,2024/03/05 08:07:06,\"113.935, 22.5\",37.5F"},
    {"FdxBWithTemperature",
     [](TagData& t) {
         t.tagType = 2;
         t.temperature = -3.3F;
     },
     "\r\nFDX-B,,000985123456,2024/03/05 08:07:06,\"113.935, 22.5\",-3.3C"},
    {"TinyNegativeLongitude",
     [](TagData& t) {
         t.longitude = -0.00001234;
         t.latitude = -33.8688;
     },
     "\r\nFDX-B,,000985123456,2024/03/05 08:07:06,\"-1.234e-05, -33.8688\",999.0C"},
    {"OtherTypeHasEmptyFirstField", [](TagData& t) { t.tagType = 0; },
     "\r\n,,000985123456,2024/03/05 08:07:06,\"113.935, 22.5\",999.0C"},
    {"UnitNotReadLeavesTemperatureEmpty", [](TagData& t) { t.temperatureUnit = -1; },
     "\r\nFDX-B,,000985123456,2024/03/05 08:07:06,\"113.935, 22.5\","},
    {"NegativeRecordNumberIsEmpty", [](TagData& t) { t.recordNumber = -4; }, kExampleRow},
    // A stored record is outside input: its length never reads past the
    // eight number bytes.
    {"OversizedNumberLengthStopsAtEightBytes",
     [](TagData& t) {
         // The length 200 is cut to 8. Byte 6 is not set by the example and prints as 00, so AB
         // must follow right after it.
         t.numberLength = 200;
         t.number[7] = 0xAB;
     },
     "\r\nFDX-B,,00098512345600AB,2024/03/05 08:07:06,\"113.935, 22.5\",999.0C"},
    {"NegativeNumberLengthIsEmpty", [](TagData& t) { t.numberLength = -1; },
     "\r\nFDX-B,,,2024/03/05 08:07:06,\"113.935, 22.5\",999.0C"},
    {"OutOfRangeDateIsWrittenAsIs",
     [](TagData& t) {
         // The year is written after a fixed 20, so -1 gives 20-1, and two digits are a minimum
         // width, not a limit. The smallest int is spelled as a subtraction because 2147483648
         // does not fit in an int.
         t.year = -1;
         t.month = 123;
         t.second = -2147483647 - 1;
     },
     "\r\nFDX-B,,000985123456,20-1/123/05 08:07:-2147483648,\"113.935, 22.5\",999.0C"},
};

class ExportRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ExportRow, HasSixFieldsInTheSharedFormat) {
    TagData tag = exampleTag();
    GetParam().change(tag);
    EXPECT_EQ(csv_export::rowForTag(tag), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Tags, ExportRow, ::testing::ValuesIn(kRowCases),
                         [](const ::testing::TestParamInfo<RowCase>& param) {
                             // These become part of the test names, so they must be unique and
                             // made of letters, digits or underscores.
                             return std::string(param.param.name);
                         });

TEST(ExportText, LogTakesCompleteRecordsOnly) {
    TagData second = exampleTag();
    second.tagType = 3;
    second.recordNumber = 2;
    std::vector<unsigned char> log = recordsOf({exampleTag(), second});
    // The two records fill 240 bytes, 120 each, so the ten added bytes make no record and must
    // leave no row. Likewise the 119 bytes passed further down are one short of a record and give
    // the header alone.
    log.resize(250, 0xFF);  // a torn tail of 10 bytes

    const std::string text = csv_export::logText("H1,H2", log.data(), log.size());
    EXPECT_EQ(text, "H1,H2" + kExampleRow + csv_export::rowForTag(second));

    EXPECT_EQ(csv_export::logText("H", log.data(), 119), "H");
    EXPECT_EQ(csv_export::logText("H", nullptr, 0), "H");
}

TEST(ExportText, MemoryRowsInOrderWithoutHeader) {
    TagData later = exampleTag();
    later.recordNumber = 9;
    EXPECT_EQ(csv_export::memoryText({exampleTag(), later}),
              kExampleRow + csv_export::rowForTag(later));
    EXPECT_EQ(csv_export::memoryText({}), "");
}

class ExportFile : public ::testing::Test {
  protected:
    // The writable path names a directory that does not exist yet, which lets a test see what
    // creates it.
    void SetUp() override { test_support::useScratch(resources_, writable_.file("data") + "/"); }

    test_support::ScratchDir resources_;
    test_support::ScratchDir writable_;
};

TEST_F(ExportFile, SavePathsCreateTheWritableDirectory) {
    auto* files = engine::FileUtils::getInstance();
    ASSERT_FALSE(files->isDirectoryExist(writable_.file("data")));
    // Asking for the path has a side effect: it creates the directory the file will go into.
    EXPECT_EQ(csv_export::memorySaveFile(), writable_.file("data/RFIDMemory.csv"));
    EXPECT_TRUE(files->isDirectoryExist(writable_.file("data")));
    EXPECT_EQ(csv_export::logSaveFile(), writable_.file("data/RFIDLOG.csv"));
}

TEST_F(ExportFile, MemoryFileIsReplacedAndAnEmptyListTouchesNothing) {
    const std::string path = csv_export::memorySaveFile();
    TagData other = exampleTag();
    other.recordNumber = 3;
    // Two rows first, then one: if the second write appended or left old bytes behind, the file
    // would be longer than a single row.
    ASSERT_TRUE(csv_export::writeMemoryFile({other, exampleTag()}, path));
    ASSERT_TRUE(csv_export::writeMemoryFile({exampleTag()}, path));
    EXPECT_EQ(test_support::readFile(path), kExampleRow);

    EXPECT_FALSE(csv_export::writeMemoryFile({}, path));
    EXPECT_EQ(test_support::readFile(path), kExampleRow);
}

TEST_F(ExportFile, LogFileIsHeaderThenStoredRecords) {
    // The length is given because a plain literal would end at the zero byte: 11 characters of
    // header, the zero and 7 more make 19.
    resources_.write("CSV/RFID/RFIDLOG.csv", std::string("A,B,C,D,E,F\0ignored", 19));
    const std::vector<unsigned char> log = recordsOf({exampleTag(), exampleTag()});
    auto* store = engine::SettingsStore::getInstance();
    ASSERT_TRUE(store->setDataForKey(csv_export::kStoredLogKey, log.data(), log.size()));

    const std::string path = csv_export::logSaveFile();
    ASSERT_TRUE(csv_export::writeLogFile(path));
    EXPECT_EQ(test_support::readFile(path), "A,B,C,D,E,F" + kExampleRow + kExampleRow);
}

TEST_F(ExportFile, LogHeaderIsTheAppResource) {
    // The scratch resources hold no header here, so the lookup goes on to the app's own file. Its
    // six names match the six fields of a row, with the coordinates quoted in the same way.
    EXPECT_EQ(csv_export::logHeader(),
              "Tag type,Record number,Tag number,Date and time,\"Longitude, latitude\","
              "Temperature");
}

TEST_F(ExportFile, HeaderIsTheResourceTextBeforeItsFirstZeroByte) {
    // The scratch resources alone, so that the app's own header is not found.
    engine::FileUtils::getInstance()->setSearchPaths({resources_.path()});
    EXPECT_EQ(csv_export::logHeader(), "");  // missing
    struct Case {
        std::string bytes;
        std::string header;
    };
    const Case cases[] = {
        {"", ""},
        {std::string("\0A,B", 4), ""},
        {std::string("A,B\0\0C", 6), "A,B"},
        {"A,B\r\n", "A,B\r\n"},
    };
    for (const Case& c : cases) {
        resources_.write("CSV/RFID/RFIDLOG.csv", c.bytes);
        EXPECT_EQ(csv_export::logHeader(), c.header) << ::testing::PrintToString(c.bytes);
    }
}

TEST_F(ExportFile, EmptyStoredLogWritesNothing) {
    const std::string path = csv_export::logSaveFile();
    // logSaveFile has already made the directory, so the missing file shows writeLogFile's refusal
    // and not a failed open.
    EXPECT_FALSE(csv_export::writeLogFile(path));
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(path));

    // An older export stays as it was.
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("old", path));
    EXPECT_FALSE(csv_export::writeLogFile(path));
    EXPECT_EQ(test_support::readFile(path), "old");
}

TEST_F(ExportFile, ShortStoredLogGivesTheHeaderAlone) {
    // Fifty bytes are less than one 120-byte record, yet the stored log is not empty, so a file is
    // written and the call succeeds.
    const std::vector<unsigned char> torn(50, 0x01);
    ASSERT_TRUE(engine::SettingsStore::getInstance()->setDataForKey(csv_export::kStoredLogKey,
                                                                    torn.data(), torn.size()));
    const std::string path = csv_export::logSaveFile();
    EXPECT_TRUE(csv_export::writeLogFile(path));
    EXPECT_EQ(test_support::readFile(path), csv_export::logHeader());
}

}  // namespace
