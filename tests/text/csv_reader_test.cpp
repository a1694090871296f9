/*
 * Runs CSVReader on text alone, then on files, then through its splitters, and compares the exact
 * cells that come back. The text checks are tables of input, separator set and expected result,
 * where each entry becomes a test of its own. The file checks write small tables into a scratch
 * resource directory and open them by relative path. There one reader carries its loaded table,
 * remembered path and separator set from call to call, so the order of calls within a test
 * matters. The splitters return flat lists instead of rows, and the StringSplit overloads add to
 * the list they are given.
 */
#include "text/csv_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/support/scratch_dir.h"

namespace {

using Table = CSVReader::Table;

// The bytes of separators form a set: with ";," either byte ends a cell, and the two are not a
// two-byte delimiter.
struct ParseCase {
    const char* name;
    std::string text;
    std::string separators;
    Table rows;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CsvParse, TextGivesRows) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(CSVReader::parseText(c.text, c.separators), c.rows);
}

// A line feed ends one row and opens the next, so "a,b\n" gives a second row with one empty cell,
// while empty text gives no row. A carriage return before a line feed stays in a plain cell but is
// dropped after a closing quote. A carriage return ends a row itself if no line feed comes later
// in the text: "a\rb,c" gives two rows, but "a\rb\nc" keeps "a\rb" as one cell. A quote has
// meaning at the start of a cell; inside a plain cell it is an ordinary byte.
const ParseCase kParseCases[] = {
    {"FinalLineFeedAddsEmptyRow", "a,b\nc,d\n", ",", {{"a", "b"}, {"c", "d"}, {""}}},
    {"NoFinalLineFeed", "a,b\nc,d", ",", {{"a", "b"}, {"c", "d"}}},
    {"EmptyCellBetweenSeparators", "a,,b\n", ",", {{"a", "", "b"}, {""}}},
    {"TrailingSeparator", "a,b,\n", ",", {{"a", "b", ""}, {""}}},
    {"CrLfKeepsCrInLastCell", "a,b\r\nc\r\n", ",", {{"a", "b\r"}, {"c\r"}, {""}}},
    {"CrLfAfterSeparatorGivesCrCell", "a,\r\nb", ",", {{"a", "\r"}, {"b"}}},
    {"EmptyLineInTheMiddle", "a\n\nb", ",", {{"a"}, {""}, {"b"}}},
    {"EmptyText", "", ",", {}},
    {"RowsOfDifferentLengths", "a\nb,c,d\n", ",", {{"a"}, {"b", "c", "d"}, {""}}},
    {"QuotedSeparator", "\"x,y\",z\n", ",", {{"x,y", "z"}, {""}}},
    {"QuotedLineFeed", "\"one\ntwo\",z", ",", {{"one\ntwo", "z"}}},
    {"QuotedDoubledQuotes", "\"say \"\"hi\"\"\"\nb", ",", {{"say \"hi\""}, {"b"}}},
    {"QuotedCellEndsWithCrLf", "a,\"b\"\r\nc", ",", {{"a", "b"}, {"c"}}},
    {"EmptyQuotedCell", "\"\",x\n", ",", {{"", "x"}, {""}}},
    {"QuoteInsidePlainCellIsPlain", "a\"b,c", ",", {{"a\"b", "c"}}},
    {"BytesAfterClosingQuoteJoinTheCell", "\"ab\"cd,e\n", ",", {{"abcd", "e"}, {""}}},
    {"LineEndsAfterClosingQuoteStayInCell", "\"ab\"c\nd,e", ",", {{"abc\nd", "e"}}},
    {"BytesAfterClosingQuoteToTheEndCloseTheRow", "x,\"ab\"cd", ",", {{"x", "abcd"}}},
    {"ClosingQuoteIsLastByte", "a,\"b\"", ",", {{"a", "b"}}},
    {"OneByteAfterClosingQuoteBelongsToNoCell", "a,\"b\"x", ",", {{"a", "b"}, {""}}},
    {"UnterminatedQuoteDropsItsRow", "a,b\nc,\"open\nstill", ",", {{"a", "b"}}},
    {"UnterminatedQuoteAlone", "\"abc", ",", {}},
    {"TwoByteSeparatorSet", "a;b,c\nd,e;f", ";,", {{"a", "b", "c"}, {"d", "e", "f"}}},
    {"CommaIsPlainWithOtherSeparators", "a,b;c\n", ";", {{"a,b", "c"}, {""}}},
    {"LoneCrEndsTheRow", "a\rb,c", ",", {{"a"}, {"b", "c"}}},
    {"LoneCrAtTheEnd", "a,b\r", ",", {{"a", "b"}, {""}}},
    {"CrBeforeLaterLineFeedStaysInCell", "a\rb\nc", ",", {{"a\rb"}, {"c"}}},
    {"BytesKeptAsTheyAre", "\xEF\xBB\xBFid, 文字 \n", ",", {{"\xEF\xBB\xBFid", " 文字 "}, {""}}},
};

// The lambda makes the case name the end of the test name, as in
// Texts/CsvParse.TextGivesRows/EmptyText, so names must be unique in the table and hold letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, CsvParse, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& param) {
                             return std::string(param.param.name);
                         });

// With no line feed in the text, each of the 10000 carriage returns ends a row, and the last one
// opens a final row with one empty cell: 10001 in all.
TEST(CsvParse, EveryLoneCrOfALongRunEndsARow) {
    const std::string text(10000, '\r');
    const Table rows = CSVReader::parseText(text, ",");
    ASSERT_EQ(rows.size(), text.size() + 1);
    EXPECT_EQ(rows.front(), CSVReader::Row{""});
}

// GoogleTest builds this anew for each test, so each one starts with empty directories, no loaded
// table and the comma as separator.
class CsvFile : public ::testing::Test {
  protected:
    void SetUp() override { test_support::useScratch(resources_, writable_.path() + "/"); }

    test_support::ScratchDir resources_;
    test_support::ScratchDir writable_;
    CSVReader reader_;
};

TEST_F(CsvFile, LoadsAFileAndAnswersLookups) {
    resources_.write("t/table.csv", "id,one,two\nx,1\ny,2,3\n");
    ASSERT_TRUE(reader_.openFile("t/table.csv"));
    EXPECT_EQ(reader_.getFileName(), "t/table.csv");
    // Three lines, plus the row with one empty cell that the final line feed opens. Row 3
    // therefore exists, and row 4 is the first past the end.
    EXPECT_EQ(reader_.getRowCount(), 4U);
    EXPECT_EQ(reader_.getData(2, 2), "3");
    EXPECT_EQ(reader_.getData(1, 2), "");   // past the end of a short row
    EXPECT_EQ(reader_.getData(4, 0), "");   // past the last row
    EXPECT_EQ(reader_.getData(0, 99), "");  // past every row

    // The arguments are column, then value; the result is the index of the first matching row, or
    // -1.
    EXPECT_EQ(reader_.getRowsByColsAndValue(0, "id"), 0);  // the header row counts
    EXPECT_EQ(reader_.getRowsByColsAndValue(0, "y"), 2);
    // Row 0 has "two" in column 2, but row 1 is "x,1" and has no such cell. The missing cell
    // equals "", so row 1 is found before row 3.
    EXPECT_EQ(reader_.getRowsByColsAndValue(2, ""), 1);  // a missing cell is ""
    EXPECT_EQ(reader_.getRowsByColsAndValue(0, "Y"), -1);
    EXPECT_EQ(reader_.getRowsByColsAndValue(-1, "x"), -1);
}

TEST_F(CsvFile, LookupsOnAnEmptyTable) {
    EXPECT_EQ(reader_.getData(0, 0), "");
    // A missing cell matches "", but with no rows there is nothing to match, so the answer is -1
    // and not 0.
    EXPECT_EQ(reader_.getRowsByColsAndValue(0, ""), -1);
}

TEST_F(CsvFile, MissingOrEmptyFileFailsAndLeavesTheTableEmpty) {
    resources_.write("full.csv", "a,b\n");
    resources_.write("empty.csv", "");
    ASSERT_TRUE(reader_.openFile("full.csv"));

    // A failed load also drops the table loaded before it, so a caller that ignores the result
    // reads no rows rather than those of full.csv.
    EXPECT_FALSE(reader_.openFile("empty.csv"));
    EXPECT_EQ(reader_.getRowCount(), 0U);
    EXPECT_FALSE(reader_.openFile("missing.csv"));
    EXPECT_EQ(reader_.getRowCount(), 0U);
    EXPECT_FALSE(reader_.openFile(""));
}

// The reader remembers the path it loaded and answers true for the same path without touching the
// file, so a change on disk goes unseen. A path whose load failed is not remembered as loaded, so
// late.csv is read once it exists.
TEST_F(CsvFile, SamePathIsNotReadAgainButAFailedLoadIsRetried) {
    resources_.write("table.csv", "old\n");
    ASSERT_TRUE(reader_.openFile("table.csv"));
    resources_.write("table.csv", "new\n");
    EXPECT_TRUE(reader_.openFile("table.csv"));
    EXPECT_EQ(reader_.getData(0, 0), "old");

    EXPECT_FALSE(reader_.openFile("late.csv"));
    resources_.write("late.csv", "here\n");
    EXPECT_TRUE(reader_.openFile("late.csv"));
    EXPECT_EQ(reader_.getData(0, 0), "here");
}

TEST_F(CsvFile, SeparatorSetAppliesToLaterLoads) {
    // Two names for the same content, because opening a.csv a second time would return the table
    // already loaded and never use the new separators.
    resources_.write("a.csv", "1;2,3\n");
    resources_.write("b.csv", "1;2,3\n");
    ASSERT_TRUE(reader_.openFile("a.csv"));
    reader_.setFileSep(";");
    EXPECT_EQ(reader_.getData(0, 0), "1;2");  // the loaded table stays as it was
    ASSERT_TRUE(reader_.openFile("b.csv"));
    EXPECT_EQ(reader_.getData(0, 1), "2,3");
    // An empty set is not stored as such; it puts the comma back.
    reader_.setFileSep("");
    EXPECT_EQ(reader_.getFileSep(), ",");
}

TEST(CsvSplit, DelimiterRunsGiveNoEmptyPieces) {
    const CSVReader reader;
    // The entry already in the list shows that pieces are appended and the list is not cleared
    // first.
    std::vector<std::string> pieces{"kept"};
    reader.StringSplit("::a::b:c:", pieces, ':');
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "a", "b", "c"}));

    pieces.clear();
    reader.StringSplit(":::", pieces, ':');
    reader.StringSplit("", pieces, ':');
    EXPECT_TRUE(pieces.empty());
    // This overload splits at the byte passed in, so the reader's own separator set, the comma,
    // and the line feed are plain bytes here.
    reader.StringSplit("a,b\nc", pieces, ':');  // only the given byte splits
    EXPECT_EQ(pieces, std::vector<std::string>{"a,b\nc"});
}

// Row ends separate fields just as separators do, so the list does not show where a row ended.
// Quotes are honoured: the line feed inside "b\nc" stays in its field.
TEST(CsvSplit, FieldsWithoutRows) {
    CSVReader reader;
    reader.setFileSep(";,");
    std::vector<std::string> fields;
    reader.split(fields, "a;\"b\nc\",d\ne");
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b\nc", "d", "e"}));
}

struct LineCase {
    const char* name;
    std::string text;
    std::string separators;
    std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvLines : public ::testing::TestWithParam<LineCase> {};

// The two-argument StringSplit takes no delimiter: it cuts text into lines using the reader's
// separator set, which must therefore be set before the call.
TEST_P(CsvLines, SplitByTheFieldCountOfTheFirstLine) {
    const LineCase& c = GetParam();
    CSVReader reader;
    reader.setFileSep(c.separators);
    std::vector<std::string> lines{"kept"};
    reader.StringSplit(c.text, lines);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(lines, expected);
}

// With n separators in the first line, a line ends at the last line feed before separator n + 1,
// counted from the line's start. In "a,b,c\nd\ne,f,g\nh", n is 2 and the third separator follows
// "e", so the first line is "a,b,c\nd". The rest holds two separators, too few for another cut,
// and is taken whole.
const LineCase kLineCases[] = {
    {"EqualLines", "a,b,c\nd,e,f\ng,h,i", ",", {"a,b,c", "d,e,f", "g,h,i"}},
    {"OneLine", "a,b,c", ",", {"a,b,c"}},
    {"EmptyText", "", ",", {}},
    // The rest after the last separator is taken as it is.
    {"FinalLineFeedStaysOnTheLastLine", "a,b\nc,d\n", ",", {"a,b", "c,d\n"}},
    {"CrOfCrLfStays", "a,b\r\nc,d\r\ne,f", ",", {"a,b\r", "c,d\r", "e,f"}},
    {"NoSeparatorIsOneLine", "a\nb\nc", ",", {"a\nb\nc"}},
    {"OneFieldPerLine", "a\nb,c\nd,e", ",", {"a", "b,c", "d,e"}},
    {"EmptyFirstLine", "\n,a", ",", {"", ",a"}},
    // A shorter line has too few separators of its own: it runs on to the
    // line feed before the separator that completes the count.
    {"ShortLineJoinsTheNext", "a,b,c\nd\ne,f,g\nh", ",", {"a,b,c\nd", "e,f,g\nh"}},
    // A longer line: no line feed lies between the line start and the
    // separator that completes the count, so the line ends at the first
    // later separator that has one.
    {"LongerLineEndsAtItsOwnLineFeed", "a,b\nc,d,e\nf,g", ",", {"a,b", "c,d,e", "f,g"}},
    // Quotes are bytes like any other here.
    {"QuotesAreNotHonoured", "\"x\ny\",b\nc,d", ",", {"\"x", "y\",b", "c,d"}},
    {"EveryByteOfTheSetCounts", "a;b\nc,d\ne;f", ";,", {"a;b", "c,d", "e;f"}},
};

INSTANTIATE_TEST_SUITE_P(Texts, CsvLines, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
