/*
 * Loads the language table from the directory given by VANTREL_RESOURCE_DIR and checks its texts
 * against rules on punctuation, wording and spacing. Each test gets its own fixture, so the table
 * is opened again every time and no rows are shared. Two of the tests walk the raw rows from index
 * 1 and use column 0 to label a failure. The others look texts up by ID through text(), which
 * turns an unknown ID into an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/file_utils.h"
#include "text/language_csv_reader.h"

namespace {

constexpr int kFirstLanguage = 1;
constexpr int kLastLanguage = 5;
constexpr int kFrench = static_cast<int>(ZetLanguageType::French);
const std::string kNoBreakSpace = "\u00A0";

class LanguageTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
        // A failure here is fatal, so the test body does not run against a table that did not
        // open.
        ASSERT_TRUE(table_.openFile(LanguageCsvReader::kTablePath));
    }
    std::string text(const std::string& id, int column) const {
        const int row = table_.getRowByID(id);
        return row < 0 ? ""
                       : table_.getData(static_cast<unsigned>(row), static_cast<unsigned>(column));
    }
    LanguageCsvReader table_;
};

// A wrapping label must never start a line with "?" or ":", nor split
// "« word »": French puts a no-break space there.
TEST_F(LanguageTexts, FrenchPunctuationIsHeldToItsWord) {
    const auto& rows = table_.getTable();
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // A row too short to have a French column is skipped, since indexing it would read past
        // its end.
        if (rows[r].size() <= static_cast<std::size_t>(kFrench)) {
            continue;
        }
        const std::string& fr = rows[r][kFrench];
        SCOPED_TRACE(rows[r][0] + ": " + fr);
        // Each search string starts with an ordinary space, so "scanner ?" fails, while U+00A0
        // before the mark is a different character and passes.
        for (const char* mark : {"?", ":", ";", "!", "»"}) {
            EXPECT_EQ(fr.find(std::string(" ") + mark), std::string::npos) << mark;
        }
        EXPECT_EQ(fr.find("« "), std::string::npos);
        EXPECT_EQ(fr.find("Réglages"), std::string::npos);
    }
    // The cases the rule is about.
    EXPECT_EQ(text("FAQ_Q1", kFrench), "Comment connecter un scanner" + kNoBreakSpace + "?");
    EXPECT_EQ(text("SoundEnable", kFrench), "Son" + kNoBreakSpace + ": activé");
}

// The FAQ answer names both delete choices as their buttons read.
TEST_F(LanguageTexts, TheDeleteAnswerQuotesTheButtons) {
    for (int column = kFirstLanguage; column <= kLastLanguage; ++column) {
        SCOPED_TRACE(column);
        const std::string answer = text("FAQ_A4", column);
        const std::string appOnly = text("DeleteAppData", column);
        const std::string all = text("DeleteAll", column);
        // find() reports an empty string as present at index 0, so without this check a missing
        // label would count as quoted.
        ASSERT_FALSE(appOnly.empty());
        EXPECT_NE(answer.find(appOnly), std::string::npos) << answer;
        EXPECT_NE(answer.find(all), std::string::npos) << answer;
    }
}

TEST_F(LanguageTexts, NoTextStartsOrEndsWithASpace) {
    const auto& rows = table_.getTable();
    for (std::size_t r = 1; r < rows.size(); ++r) {
        for (std::size_t c = 1; c < rows[r].size(); ++c) {
            const std::string& cell = rows[r][c];
            // front() and back() are undefined on an empty string.
            if (cell.empty()) {
                continue;
            }
            EXPECT_NE(cell.front(), ' ') << rows[r][0] << " column " << c;
            EXPECT_NE(cell.back(), ' ') << rows[r][0] << " column " << c;
        }
    }
}

}  // namespace
