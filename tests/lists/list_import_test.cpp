/*
 * Checks how herd files in many shapes become an AnimalList, and how tag numbers written by people
 * and tag records from a scanner reduce to the same key. A table of cases feeds one parameterized
 * test that compares headers, animals and skipped lines; single tests cover refusals, size, list
 * names and key forms. Expected tags are written as text and turned into keys before the lookup,
 * so the parser tests also depend on tag_key working.
 */
#include "pages/lists/list_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pages/lists/tag_key.h"

namespace {

using list_import::SkipReason;

struct Animal {
    std::string tag;     // as the app shows it
    std::string visual;  // the visual ID cell
    std::string name;    // the name cell
};

// Lines are counted from 1 in the file itself, with the header and empty lines included. otherLine
// is the line that first had the tag for SameTagAs, and 0 for the other reasons.
struct Skip {
    std::size_t line;
    SkipReason reason;
    std::size_t otherLine;
};

// The headers are those left after the tag column is taken out, so "EID,VID,Name" is expected as
// VID and Name. The title becomes part of the test's name, where GoogleTest accepts only letters,
// digits and underscores, and it must be unique.
struct Case {
    const char* title;
    std::string file;
    std::vector<Animal> animals;
    std::vector<Skip> skipped;
    std::vector<std::string> headers;
};

// Row i stands on line i + 2, after the header, and its tag is 100000000000 + i, so all tags
// differ and have twelve digits.
std::string big(std::size_t lines) {
    std::string text = "EID;Visual ID;Name;Group\n";
    for (std::size_t i = 0; i < lines; ++i) {
        text += "982 " + std::to_string(100000000000ULL + i) + ";" + std::to_string(i) +
                ";Cow number " + std::to_string(i) + ";Pasture north behind the barn\n";
    }
    return text;
}

std::vector<Case> cases() {
    return {
        {"Comma",
         "EID,VID,Name\n982000123456789,0042,Bella\n982000123456790,0043,Clara\n",
         {{"000123456789", "0042", "Bella"}, {"000123456790", "0043", "Clara"}},
         {},
         {"VID", "Name"}},
        {"SemicolonWithBomAndCrLf",
         "\xEF\xBB\xBF"
         "Ohrmarke;Transponder;Name\r\nDE 01 234;276 000123456789;Lotte\r\n",
         {{"000123456789", "DE 01 234", "Lotte"}},
         {},
         {"Ohrmarke", "Name"}},
        {"TabWithoutHeader",
         "982000000000001\tA1\n982000000000002\tA2\n",
         {{"000000000001", "A1", ""}, {"000000000002", "A2", ""}},
         {},
         {""}},
        {"IsoFormsWithSpacesAndDashesAndTwelveDigits",
         "eid,visual\n982 000123456789,1\n982-000123456790,2\n0001 2345 6791,3\n000123456792,4\n",
         {{"000123456789", "1", ""},
          {"000123456790", "2", ""},
          {"000123456791", "3", ""},
          {"000123456792", "4", ""}},
         {},
         {"visual"}},
        {"FdxaInTheScannersForm",
         "Tag,Visual\n0A1B2C3D4E,7\n",
         {{"0A1B2C3D4E", "7", ""}},
         {},
         {"Visual"}},
        {"QuotedCellsKeepSeparatorsAndQuotes",
         "EID,Visual ID,Notes\n982000123456789,12,\"lame, left \"\"front\"\"\"\n",
         {{"000123456789", "12", ""}},
         {},
         {"Visual ID", "Notes"}},
        {"DuplicatesEmptyLinesAndLinesWithoutAnId",
         "EID,VID\n982000123456789,1\n\n   \n,2\n982000123456789,3\nnot a "
         "tag,4\n982000000000005,5\n",
         {{"000123456789", "1", ""}, {"000000000005", "5", ""}},
         {{5, SkipReason::NoTagNumber, 0},
          {6, SkipReason::SameTagAs, 2},
          {7, SkipReason::NotATagNumber, 0}},
         {"VID"}},
        {"ShortRowsGiveBlankCells",
         "EID,Visual ID,Name\n982000123456789\n",
         {{"000123456789", "", ""}},
         {},
         {"Visual ID", "Name"}},
        {"Latin1NamesAreReadAsLatin1",
         "EID;Name\n982000123456789;Bl\xFCmchen\n",
         {{"000123456789", "", "Bl\xC3\xBCmchen"}},
         {},
         {"Name"}},
    };
}

class ListImportFiles : public ::testing::TestWithParam<Case> {};

TEST_P(ListImportFiles, ImportsWhatIsThereAndSaysWhyTheRestIsNot) {
    const Case& c = GetParam();
    // No case may fail as a whole: bad lines are reported in `skipped` while the rest still
    // imports.
    const list_import::Result result = list_import::parse(c.file, "herd");
    ASSERT_EQ(result.failure, list_import::Failure::None);
    const AnimalList& list = result.list;
    EXPECT_EQ(list.headers(), c.headers);
    // Equal sizes together with a successful lookup of every expected animal leave no room for an
    // extra one.
    ASSERT_EQ(list.size(), c.animals.size());
    for (const Animal& expected : c.animals) {
        SCOPED_TRACE(expected.tag);
        const auto key = tag_key::fromText(expected.tag);
        ASSERT_TRUE(key);
        const AnimalList::Animal* animal = list.find(*key);
        ASSERT_NE(animal, nullptr);
        // The key must turn back into the very text expected, which also fixes the form shown:
        // twelve digits without the prefix, or ten hex digits in capitals.
        EXPECT_EQ(tag_key::toText(animal->key), expected.tag);
        EXPECT_EQ(list.visualId(*animal), expected.visual);
        EXPECT_EQ(list.animalName(*animal), expected.name);
    }
    // Checked first with an ASSERT, since the loop indexes both vectors.
    ASSERT_EQ(result.skipped.size(), c.skipped.size());
    for (std::size_t i = 0; i < c.skipped.size(); ++i) {
        EXPECT_EQ(result.skipped[i].line, c.skipped[i].line);
        EXPECT_EQ(result.skipped[i].reason, c.skipped[i].reason);
        EXPECT_EQ(result.skipped[i].otherLine, c.skipped[i].otherLine);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ListImportFiles, ::testing::ValuesIn(cases()),
                         [](const auto& param) { return std::string(param.param.title); });

// The tag column sits second here, so taking it out must close the gap: the cells after it move up
// along with their headers and the order stays. Group and Notes have no special role but are kept.
TEST(ListImport, KeepsEveryOtherColumnAsItIs) {
    const auto result = list_import::parse(
        "Group,EID,Visual ID,Name,Notes\nNorth,982000123456789,0042,Bella,calm\n", "herd");
    ASSERT_EQ(result.failure, list_import::Failure::None);
    EXPECT_EQ(result.list.headers(),
              (std::vector<std::string>{"Group", "Visual ID", "Name", "Notes"}));
    const AnimalList::Animal* animal = result.list.find(*tag_key::fromText("000123456789"));
    ASSERT_NE(animal, nullptr);
    EXPECT_EQ(result.list.cells(*animal),
              (std::vector<std::string>{"North", "0042", "Bella", "calm"}));
}

TEST(ListImport, FilesWithoutAnyTagNumberOrNotTextAreRefused) {
    EXPECT_EQ(list_import::parse("", "x").failure, list_import::Failure::NoTagColumn);
    EXPECT_EQ(list_import::parse("\n\n", "x").failure, list_import::Failure::NoTagColumn);
    EXPECT_EQ(list_import::parse("Name,Group\nBella,North\n", "x").failure,
              list_import::Failure::NoTagColumn);
    // The explicit length keeps the two zero bytes at the end, which a plain literal would lose.
    EXPECT_EQ(list_import::parse(std::string("PK\x03\x04\0\0", 6), "x").failure,
              list_import::Failure::NotText);
}

TEST(ListImport, ALargeFileImportsWhole) {
    // About 2 MB.
    const std::string file = big(30000);
    ASSERT_GT(file.size(), 2'000'000u);
    const auto result = list_import::parse(file, "region");
    ASSERT_EQ(result.failure, list_import::Failure::None);
    EXPECT_EQ(result.list.size(), 30000u);
    EXPECT_TRUE(result.skipped.empty());
    // The last row has i = 29999, so its tag is 100000000000 + 29999.
    const AnimalList::Animal* last = result.list.find(*tag_key::fromText("100000029999"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(result.list.visualId(*last), "29999");
    EXPECT_EQ(last->line, 30001u);
    // Bounds the memory cost: the list may take less than twice the size of the text it came from.
    EXPECT_LT(result.list.memoryBytes(), 2 * file.size());
}

// Both slash and backslash end a folder, whatever the platform. Only the last extension is
// dropped, a name that is nothing but an extension stays whole, and an empty path falls back to
// "List".
TEST(ListImport, TheListIsNamedAfterItsFile) {
    EXPECT_EQ(list_import::nameForPath("/home/a/Herd 2024.csv"), "Herd 2024");
    EXPECT_EQ(list_import::nameForPath("C:\\lists\\tags.batch.txt"), "tags.batch");
    EXPECT_EQ(list_import::nameForPath("/tmp/.csv"), ".csv");
    EXPECT_EQ(list_import::nameForPath(""), "List");
}

// The three-digit prefix is not part of the key, so 982 000123456789 and 0001 2345 6789 are the
// same animal. Spaces do not count, and hex letters may be in either case.
TEST(TagKey, ListFormsAndScannerRecordsMeet) {
    TagData fdxb;
    fdxb.tagType = 2;
    const unsigned char bcd[] = {0x00, 0x01, 0x23, 0x45, 0x67, 0x89};
    std::memcpy(fdxb.number, bcd, sizeof bcd);
    EXPECT_EQ(tag_key::fromTag(fdxb), tag_key::fromText("982 000123456789"));
    EXPECT_EQ(tag_key::fromTag(fdxb), tag_key::fromText("0001 2345 6789"));

    TagData fdxa;
    fdxa.tagType = 3;
    const unsigned char raw[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    std::memcpy(fdxa.number, raw, sizeof raw);
    EXPECT_EQ(tag_key::fromTag(fdxa), tag_key::fromText("0a1b2c3d4e"));
    // Ten decimal digits are an FDX-A number, never an FDX-B one.
    EXPECT_NE(tag_key::fromText("0000000001"), tag_key::fromText("000000000001"));

    // The last byte, 8A, has a half that is no decimal digit, so the record gives no key at all.
    const unsigned char notBcd[] = {0x00, 0x01, 0x23, 0x45, 0x67, 0x8A};
    std::memcpy(fdxb.number, notBcd, sizeof notBcd);
    EXPECT_FALSE(tag_key::fromTag(fdxb));
    // Once spaces are gone, the accepted lengths seen in these tests are 10, 12 and 15. These have
    // 0, 5, 14 and 16 digits, a stray letter, or the scientific notation a spreadsheet makes of a
    // long number, where the lost digits cannot be recovered.
    for (const char* text : {"", "12345", "98200012345678", "9820001234567890", "12345678901x",
                             "1.23457E+11", "982 000 123 456 789 0"}) {
        EXPECT_FALSE(tag_key::fromText(text)) << text;
    }
}

}  // namespace
