/*
 * Checks the look-up of translated texts and the relabelling of a node tree, first on a small
 * table written for the test and then on the app's own table. A row holds an id in column 0 and
 * one language in each further column. Setting the language type stores it in the settings, while
 * look-ups use the reader's current column, which resetLanguage takes from the stored type.
 * Relabelling treats the name of a text label as an id and replaces its string with the cell
 * found.
 */
#include "text/language_csv_reader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/settings_store.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "text/support/scratch_dir.h"

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Text;

// The table holds the awkward cases on purpose: "Hello" in rows 1 and 3, "Short" with a cell for
// column 1 alone, and quoted cells with a comma and a line feed.
class LanguageTable : public ::testing::Test {
  protected:
    void SetUp() override {
        test_support::useScratch(resources_, writable_.path() + "/");
        resources_.write("lang.csv",
                         "ID,One,Two,Three\n"
                         "Hello,Eins,Hello,Drei\n"
                         "Short,nur eins\n"
                         "Hello,second,second,second\n"
                         "Multi,\"a, b\",\"line\nbreak\",c\n");
        ASSERT_TRUE(table_.openFile("lang.csv"));
    }
    void TearDown() override {
        // The pool and the settings store are shared by the whole process. Left as they are, nodes
        // and a stored language type could reach the next test, which may expect nothing stored.
        engine::AutoreleasePool::getInstance().drain();
        engine::SettingsStore::resetInstance();
    }

    // The name is the id to look up and the text is what the label shows before relabelling, so a
    // test can tell an untouched label from a changed one.
    static Text* label(const std::string& name, const std::string& text) {
        Text* t = Text::create();
        t->setName(name);
        t->setString(text);
        return t;
    }

    test_support::ScratchDir resources_;
    test_support::ScratchDir writable_;
    LanguageCsvReader table_;
};

TEST_F(LanguageTable, WithNothingStoredTextsComeFromColumnTwo) {
    EXPECT_EQ(LanguageCsvReader::getLanguageType(), 2);
    EXPECT_EQ(table_.getLanguageTextByID("Hello"), "Hello");
    // A null root is accepted: no label is changed, but the current column is still taken from the
    // settings.
    table_.resetLanguage(nullptr);
    EXPECT_EQ(table_.getCurrentColumn(), 2);
    EXPECT_EQ(table_.getLanguageTextByID("Multi"), "line\nbreak");
}

TEST_F(LanguageTable, StoredTypeTakesEffectAtTheNextRelabelling) {
    LanguageCsvReader::setLanguageType(ZetLanguageType::SimplifiedChinese);
    EXPECT_EQ(LanguageCsvReader::getLanguageType(), 1);
    // The stored type is already 1, but the current column stays 2 until resetLanguage runs;
    // column 1 would give "Eins".
    EXPECT_EQ(table_.getLanguageTextByID("Hello"), "Hello");

    RefPtr<Node> root(Node::create());
    table_.resetLanguage(root.get());
    EXPECT_EQ(table_.getLanguageTextByID("Hello"), "Eins");
    EXPECT_EQ(table_.getLanguageTextByID("Multi"), "a, b");

    // The choice survives a restart.
    engine::SettingsStore::resetInstance();
    EXPECT_EQ(LanguageCsvReader::getLanguageType(), 1);
}

TEST_F(LanguageTable, IdLookUps) {
    EXPECT_EQ(table_.getRowByID("Hello"), 1);  // the first of two rows wins
    // Unlike getRowsByColsAndValue, which counts the header, this look-up leaves row 0 out.
    EXPECT_EQ(table_.getRowByID("ID"), -1);    // the header is no id
    EXPECT_EQ(table_.getRowByID("hello"), -1);
    // Ids are compared byte for byte, with no trimming and no folding of case.
    EXPECT_EQ(table_.getRowByID("Hello "), -1);
    // The final line feed leaves a row 5 whose first cell is "", yet an empty id is not found.
    EXPECT_EQ(table_.getRowByID(""), -1);
    EXPECT_EQ(table_.getLanguageTextByID(""), "");
    EXPECT_EQ(table_.getLanguageTextByID("Missing"), "");
    EXPECT_EQ(table_.getLanguageTextByID("Short"), "");  // no cell in column 2

    // Types outside the enum are stored unchecked; column 9 lies past the end of each row and -1
    // before its start, and both give an empty text.
    LanguageCsvReader::setLanguageType(static_cast<ZetLanguageType>(9));
    table_.resetLanguage(nullptr);
    EXPECT_EQ(table_.getLanguageTextByID("Hello"), "");
    LanguageCsvReader::setLanguageType(static_cast<ZetLanguageType>(-1));
    table_.resetLanguage(nullptr);
    EXPECT_EQ(table_.getLanguageTextByID("Hello"), "");
}

TEST_F(LanguageTable, RelabelsEveryPlainTextLabelOfATree) {
    LanguageCsvReader::setLanguageType(ZetLanguageType::German);

    RefPtr<Node> root(label("Hello", "root"));
    Node* box = Node::create();
    Node* inner = Node::create();
    Text* deep = label("Hello", "deep");
    // Its name has no row in the table, so its layout text must survive. The next label differs:
    // "Short" has a row but no cell in column 3.
    Text* stranger = label("NotAnId", "layout text");
    Text* shortRow = label("Short", "layout text");
    // Sits below another label, to show that the walk goes on through labels and not just through
    // plain nodes.
    Text* underLabel = label("Multi", "under a label");
    engine::Button* button = engine::Button::create();
    button->setName("Hello");
    button->setTitleText("title");
    // Shares its name with an id but is no text label, so the walk must pass over it, as it does
    // with the button's title.
    Node* plainNamedLikeId = Node::create();
    plainNamedLikeId->setName("Hello");

    root->addChild(box);
    box->addChild(inner);
    inner->addChild(deep);
    inner->addChild(stranger);
    box->addChild(shortRow);
    shortRow->addChild(underLabel);
    root->addChild(button);
    root->addChild(plainNamedLikeId);

    table_.resetLanguage(root.get());
    EXPECT_EQ(static_cast<Text*>(root.get())->getString(), "Drei");
    EXPECT_EQ(deep->getString(), "Drei");
    EXPECT_EQ(stranger->getString(), "layout text");
    EXPECT_EQ(shortRow->getString(), "");  // a found id with no cell empties the label
    EXPECT_EQ(underLabel->getString(), "c");
    EXPECT_EQ(button->getTitleText(), "title");
}

TEST_F(LanguageTable, InsertRelabelsBelowTheNodeOnly) {
    RefPtr<Node> root(label("Hello", "root"));
    Text* child = label("Hello", "child");
    root->addChild(child);
    LanguageCsvReader::setLanguageType(ZetLanguageType::SimplifiedChinese);

    // The current column is still 2: the setting is read by resetLanguage.
    table_.resetLanguageInsert(root.get());
    EXPECT_EQ(static_cast<Text*>(root.get())->getString(), "root");
    // Column 2 holds "Hello" for this id; "Eins" here would mean that the stored type 1 had been
    // picked up.
    EXPECT_EQ(child->getString(), "Hello");
}

TEST(LanguageFile, EveryIdHasATextInEveryLanguage) {
    engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
    LanguageCsvReader table;
    ASSERT_TRUE(table.openFile(LanguageCsvReader::kTablePath));
    const auto& rows = table.getTable();
    ASSERT_GE(rows.size(), 2U);
    // One id column and five languages.
    ASSERT_EQ(rows[0].size(), 6U);
    EXPECT_EQ(rows[0][static_cast<int>(ZetLanguageType::English)], "English");

    std::set<std::string> ids;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Accepted as the last row alone; an empty line anywhere else fails the size check below.
        if (r + 1 == rows.size() && rows[r] == CSVReader::Row{""}) {
            continue;  // the file's final line feed
        }
        // Stops the test at a row of the wrong length, while the checks after it go on and report
        // each empty cell or duplicate.
        ASSERT_EQ(rows[r].size(), 6U) << "row " << r;
        const std::string& id = rows[r][0];
        EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
        for (std::size_t col = 0; col < rows[r].size(); ++col) {
            EXPECT_FALSE(rows[r][col].empty()) << id << " column " << col;
        }
    }

    // Look-ups are exact, so these spellings must stay the same as the ids in the table.
    const char* const codeIds[] = {
        "Warning",
        "DeleteWarnning",
        "Cancel",
        "Delete",
        "DeleteAppData",
        "DeleteAll",
        "NoData",
        "SetSuccess",
        "SetFail",
        "ConnectStateNo",
        "ConnectStateYes",
        "BatteryWarnning",
        "MemoryWarnning",
        "BLEAddress",
        "RFBoard",
        "BatteryLevel",
        "PINCODE",
        "HardwareVersion",
        "DeviceName",
        "BuildNumber",
        "SystermVersion",
        "BTStatuse",
        "MainBoard",
        "SYNTime",
        "AutoShutOff",
        "SoundEnable",
        "SoundDisable",
        "WriteEnable",
        "WriteDisable",
        "TemperatureUnit_C",
        "TemperatureUnit_F",
        "AutoOffTime",
    };
    for (const char* id : codeIds) {
        EXPECT_EQ(ids.count(id), 1U) << id;
    }
}

TEST(LanguageFile, TheInstanceLoadsTheAppTable) {
    // Set before the instance is asked for, since it opens its table by itself, from a path
    // relative to the search paths.
    engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
    LanguageCsvReader* table = LanguageCsvReader::getInstance();
    EXPECT_EQ(table, LanguageCsvReader::getInstance());
    EXPECT_EQ(table->getFileName(), "CSV/Language/Language.csv");
    EXPECT_EQ(table->getLanguageTextByID("Cancel"), "Cancel");
}

}  // namespace
