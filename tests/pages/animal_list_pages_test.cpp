#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scene_control.h"
#include "engine/file_utils.h"
#include "engine/local_time.h"
#include "engine/settings_store.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "pages/lists/animal_lists.h"
#include "pages/lists/animal_lists_layer.h"
#include "pages/lists/import_report.h"
#include "pages/lists/list_check_layer.h"
#include "pages/log/log_filter.h"
#include "pages/log/log_layer.h"
#include "pages/log/read_time.h"
#include "pages/log/session_store.h"
#include "pages/settings/setting_layer.h"
#include "pages/support/page_fixture.h"
#include "text/language_csv_reader.h"
#include "views/dialog_titles.h"
#include "views/items_node.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace {

using page_test::PageTest;

// A herd of four on its list (national numbers 1001..1004); two are read,
// one of them twice, and one read is of an animal the list does not hold.
constexpr const char* kHerd =
    "EID;Visual ID;Name\n"
    "982 000000001001;0042;Bella\n"
    "982 000000001002;0043;\n"
    "982 000000001003;0044;Clara\n"
    "982 000000001004;0045;Dora\n";

class AnimalListPages : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        // The records are read on 2024-05-17.
        engine::setLocalTimeSource([] { return engine::LocalTime{2024, 5, 17, 14, 0, 0}; });
        // The log starts empty: the check reads the stored log.
        ASSERT_TRUE(engine::SettingsStore::getInstance()->deleteValueForKey("Reader_tag_data"));
        LOGLayer::getInstance()->getList()->clearTagItems();
        AnimalLists* lists = AnimalLists::getInstance();
        lists->setMarkedList("");
        // Each test imports what it needs.
        while (!lists->lists().empty()) {
            ASSERT_TRUE(lists->removeList(lists->lists().front().name()));
        }
    }
    void TearDown() override {
        AnimalLists::getInstance()->setMarkedList("");
        engine::setLocalTimeSource(nullptr);
        PageTest::TearDown();
    }

    static bool importHerd() {
        return AnimalLists::getInstance()->importBytes(kHerd, "Herd North").ok();
    }

    // The visual label of the shown log row of `number`, "" when hidden.
    static std::string visualOnLogRow(const std::string& number) {
        for (engine::Node* node : LOGLayer::getInstance()->getList()->getChildren()) {
            auto* row = dynamic_cast<LOGItem*>(node);
            auto* digit = row ? row->childNamed<engine::Text>("Text_digit") : nullptr;
            if (digit == nullptr || digit->getString() != number) {
                continue;
            }
            auto* visual = row->childNamed<engine::Text>("Text_visual");
            return visual != nullptr && visual->isVisible() ? visual->getString() : "";
        }
        return "<no row>";
    }
};

TEST_F(AnimalListPages, LogRowsShowTheVisualIdOfReadsOnAList) {
    readLive(record(1, 0, 1001));
    run(0.2f);
    // No list yet: the row shows nothing more.
    EXPECT_EQ(visualOnLogRow("000000001001"), "");

    // The import fills the rows already shown, and later reads too.
    ASSERT_TRUE(importHerd());
    run(0.1f);
    EXPECT_EQ(visualOnLogRow("000000001001"), "0042 · Bella");
    readLive(record(2, 0, 1002));
    readLive(record(3, 0, 777));
    run(0.2f);
    EXPECT_EQ(visualOnLogRow("000000001002"), "0043");
    EXPECT_EQ(visualOnLogRow("000000000777"), "");
}

TEST_F(AnimalListPages, TheCheckCountsTheHerdAndMarksReadsNotOnTheList) {
    ASSERT_TRUE(importHerd());
    readLive(record(1, 0, 1001));
    readLive(record(2, 0, 1003));
    readLive(record(3, 0, 1003));
    readLive(record(4, 0, 777));
    run(0.3f);

    ListCheckLayer::open();
    run(0.1f);
    auto* page = dynamic_cast<ListCheckLayer*>(SceneControl::getInstance()->getCurrectLayer());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->listName(), "Herd North");
    EXPECT_EQ(page->result().seen, 2u);
    EXPECT_EQ(page->result().missing.size(), 2u);
    EXPECT_EQ(page->result().notOnList, 1u);
    std::vector<std::string> missing;
    for (engine::Node* node : page->getChildByName("ScrollView_Missing")->getChildren()) {
        if (node->getName() == "Missing_Tag") {
            missing.push_back(dynamic_cast<engine::Text*>(node)->getString());
        }
    }
    EXPECT_EQ(missing, (std::vector<std::string>{"000000001002", "000000001004"}));

    // While the check runs, the read that is not on the list says so.
    EXPECT_EQ(visualOnLogRow("000000000777"), text("ListCheck_NotOnList"));
    EXPECT_EQ(visualOnLogRow("000000001003"), "0044 · Clara");

    // A day later, nothing of the group has been read today.
    engine::setLocalTimeSource([] { return engine::LocalTime{2024, 5, 18, 8, 0, 0}; });
    ASSERT_TRUE(click(page->getChildByName("Btn_RangeToday")));
    EXPECT_EQ(page->result().seen, 0u);
    EXPECT_EQ(page->result().missing.size(), 4u);
    ASSERT_TRUE(click(page->getChildByName("Btn_RangeAll")));
    EXPECT_EQ(page->result().seen, 2u);

    // The missing animals as a spreadsheet, through the share.
    shared.clear();
    ASSERT_TRUE(click(page->getChildByName("Btn_ExportMissing")));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(shared[0]).substr(0, 2), "PK");

    ASSERT_TRUE(click(page->getChildByName("Btn_EndCheck")));
    run(0.1f);
    EXPECT_EQ(visualOnLogRow("000000000777"), "");
}

TEST_F(AnimalListPages, TheLogSearchFindsAnimalsByTheirVisualId) {
    TagData clara;
    clara.tagType = 1;
    clara.numberLength = 6;
    clara.number[4] = 0x10;
    clara.number[5] = 0x03;
    LogFilter filter;
    filter.digits = searchDigits("0044");
    EXPECT_FALSE(matchesFilter(clara, filter, {}));
    ASSERT_TRUE(importHerd());
    EXPECT_TRUE(matchesFilter(clara, filter, {}));
    // The tag number still matches as before; other visual IDs do not.
    filter.digits = searchDigits("1003");
    EXPECT_TRUE(matchesFilter(clara, filter, {}));
    filter.digits = searchDigits("0045");
    EXPECT_FALSE(matchesFilter(clara, filter, {}));
}

// The lists page, opened from Settings: a list goes only once the red
// button of the question says so, from the store and from the rows that
// showed its visual IDs.
TEST_F(AnimalListPages, TheListsPageRemovesAListOnlyWhenConfirmed) {
    ASSERT_TRUE(importHerd());
    ASSERT_TRUE(AnimalLists::getInstance()
                    ->importBytes("EID,Group\n982000000009001,South\n", "Herd South")
                    .ok());
    AnimalLists::getInstance()->setMarkedList("Herd North");
    readLive(record(1, 0, 1001));
    run(0.2f);
    ASSERT_EQ(visualOnLogRow("000000001001"), "0042 · Bella");

    auto* entry = SettingLayer::getInstance()
                      ->getChildByName("ScrollView_1")
                      ->childNamed<ItemsNode>("AnimalLists");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->getBtnBack());
    entry->getBtnBack()(entry);
    run(0.1f);
    auto* page = dynamic_cast<AnimalListsLayer*>(SceneControl::getInstance()->getCurrectLayer());
    ASSERT_NE(page, nullptr);
    engine::Node* rows = page->getChildByName("ScrollView_1");
    auto label = [&](const char* list, const char* name) {
        engine::Node* row = rows->getChildByName(list);
        auto* text = row != nullptr ? row->childNamed<engine::Text>(name) : nullptr;
        return text != nullptr ? text->getString() : std::string("<none>");
    };
    EXPECT_EQ(label("List_Herd North", "Text_ListDetail"),
              import_report::fill(text("Lists_Animals"), {"4"}) + " · " +
                  import_report::fill(text("Lists_ImportedAt"), {"2024-05-17 14:00"}));
    EXPECT_EQ(label("List_Herd North", "Text_ListColumns"),
              import_report::fill(text("Lists_Columns"), {"Visual ID, Name"}));
    EXPECT_EQ(label("List_Herd South", "Text_ListDetail").substr(0, 8),
              text("Lists_OneAnimal").substr(0, 8));

    auto removeButton = [&] {
        engine::Node* row = rows->getChildByName("List_Herd North");
        engine::Node* action = row != nullptr ? row->getChildByName("Act_Remove") : nullptr;
        return action != nullptr ? action->getChildByName("Btn") : nullptr;
    };
    // Cancel keeps everything.
    ASSERT_TRUE(click(removeButton()));
    ASSERT_NE(openMessage(), nullptr);
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_Cancel")));
    EXPECT_EQ(openMessage(), nullptr);
    EXPECT_NE(AnimalLists::getInstance()->findList("Herd North"), nullptr);
    EXPECT_NE(rows->getChildByName("List_Herd North"), nullptr);

    // The red button removes it: from the store, the page, the log's rows
    // and the check that ran against it.
    ASSERT_TRUE(click(removeButton()));
    ASSERT_NE(openMessage(), nullptr);
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_Delete")));
    run(0.1f);
    EXPECT_EQ(AnimalLists::getInstance()->findList("Herd North"), nullptr);
    AnimalLists reread(AnimalLists::getInstance()->databasePath());
    ASSERT_EQ(reread.lists().size(), 1u);
    EXPECT_EQ(reread.lists()[0].name(), "Herd South");
    EXPECT_EQ(rows->getChildByName("List_Herd North"), nullptr);
    EXPECT_NE(rows->getChildByName("List_Herd South"), nullptr);
    EXPECT_EQ(visualOnLogRow("000000001001"), "");
    // The check ended with its list: a list imported again under the same
    // name is not checked until the user says so.
    ASSERT_TRUE(importHerd());
    EXPECT_EQ(AnimalLists::getInstance()->markedList(), nullptr);
    ASSERT_TRUE(AnimalLists::getInstance()->removeList("Herd North"));

    // The last one gone, the page says how to get one.
    ASSERT_TRUE(AnimalLists::getInstance()->removeList("Herd South"));
    auto* empty = page->childNamed<engine::Text>("Text_Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getString(), text("Lists_Empty"));
    SceneControl::getInstance()->jumpBack();
}

// The session range counts the reads inside the session picked, and the
// picker steps back through the sessions, newest first.
TEST_F(AnimalListPages, TheSessionRangeCountsTheReadsOfThePickedSession) {
    ASSERT_TRUE(engine::SettingsStore::getInstance()->deleteValueForKey(session_store::kKey));
    ASSERT_TRUE(importHerd());
    const std::int64_t day = read_time::daysOf(2024, 5, 17) * 86400;
    // An early session with no reads, then one around two of the reads.
    ASSERT_TRUE(session_store::start("Early", day + 12 * 3600));
    ASSERT_TRUE(session_store::end(day + 12 * 3600 + 1800));
    ASSERT_TRUE(session_store::start("Pen 3", day + 13 * 3600 + 90));
    ASSERT_TRUE(session_store::end(day + 13 * 3600 + 210));
    readLive(record(1, 0, 1001));  // before "Pen 3"
    readLive(record(2, 0, 1002));
    readLive(record(3, 0, 1003));
    readLive(record(3, 20, 777));
    readLive(record(4, 0, 1004));  // after it
    run(0.3f);

    ListCheckLayer::open();
    run(0.1f);
    auto* page = dynamic_cast<ListCheckLayer*>(SceneControl::getInstance()->getCurrectLayer());
    ASSERT_NE(page, nullptr);
    engine::Node* picker = page->getChildByName("Btn_Session");
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isVisible());
    const float countsAt = page->getChildByName("Text_Seen")->getPosition().y;

    ASSERT_TRUE(click(page->getChildByName("Btn_RangeSession")));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(page->getChildByName("Text_Seen")->getPosition().y,
              countsAt - ListCheckLayer::kSessionRowShift);
    EXPECT_EQ(dynamic_cast<engine::Button*>(picker)->getTitleText(),
              import_report::fill(text("ListCheck_SessionName"), {"Pen 3"}));
    EXPECT_EQ(page->result().seen, 2u);
    EXPECT_EQ(page->result().missing.size(), 2u);
    EXPECT_EQ(page->result().notOnList, 1u);
    EXPECT_EQ(page->result().reads, 3u);

    ASSERT_TRUE(click(picker));
    EXPECT_EQ(page->sessionId(), session_store::all().front().id);
    EXPECT_EQ(page->result().seen, 0u);
    EXPECT_EQ(page->result().missing.size(), 4u);

    // Back to the whole log: the picker goes and the counts move up again.
    ASSERT_TRUE(click(page->getChildByName("Btn_RangeAll")));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(page->getChildByName("Text_Seen")->getPosition().y, countsAt);
    EXPECT_EQ(page->result().seen, 4u);
    ASSERT_TRUE(click(page->getChildByName("Btn_EndCheck")));
    ASSERT_TRUE(engine::SettingsStore::getInstance()->deleteValueForKey(session_store::kKey));
}

// From the log's search bar to the check page: the chip is there only while
// a list is loaded, and the search field makes room for it.
TEST_F(AnimalListPages, TheSearchBarLeadsToTheCheckWhileAListIsLoaded) {
    LOGLayer* log = LOGLayer::getInstance();
    ASSERT_TRUE(click(child(log, "TOP/Btn_search")));
    engine::Node* chip = child(log, "FilterBar/Chip_ListCheck");
    engine::Node* field = child(log, "FilterBar/SearchFieldSlot/SearchField");
    ASSERT_NE(chip, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(chip->isVisible());
    const float fullWidth = field->getContentSize().width;

    ASSERT_TRUE(importHerd());
    EXPECT_TRUE(chip->isVisible());
    EXPECT_LT(field->getContentSize().width, fullWidth);
    ASSERT_TRUE(click(chip));
    run(0.1f);
    auto* page = dynamic_cast<ListCheckLayer*>(SceneControl::getInstance()->getCurrectLayer());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->listName(), "Herd North");
    ASSERT_TRUE(click(page->getChildByName("Btn_EndCheck")));
    run(0.1f);

    ASSERT_TRUE(AnimalLists::getInstance()->removeList("Herd North"));
    EXPECT_FALSE(chip->isVisible());
    EXPECT_EQ(field->getContentSize().width, fullWidth);
    ASSERT_TRUE(click(child(log, "TOP/Btn_search")));
}

// The report's card is as tall as its message needs: a short report leaves
// no empty space, a long one has the layout's whole room and fits in it.
TEST_F(AnimalListPages, TheImportReportIsSizedToItsMessage) {
    auto shown = [&](const std::string& file) {
        import_report::show(AnimalLists::getInstance()->importBytes(file, "Herd North"));
        engine::Node* dialog = openMessage();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    };
    engine::Node* dialog = shown(kHerd);
    ASSERT_NE(dialog, nullptr);
    auto* message = dialog->childNamed<engine::Text>("Text_2");
    ASSERT_NE(message, nullptr);
    const float shortCard = dialog->getChildByName("Card")->getContentSize().height;
    const float shortText = message->getContentSize().height;
    EXPECT_GE(shortText, message->getTextLayout().size.height);
    EXPECT_LT(shortText, 2.5f * message->getTextLayout().lineHeight + 1);
    EXPECT_EQ(dynamic_cast<engine::Button*>(dialog->getChildByName("Btn_Cancel"))->getTitleText(),
              text(dialog_titles::kOkId));
    // The button stays below the text, inside the card.
    const float textBottom = message->getPosition().y - shortText / 2;
    const float buttonTop = dialog->getChildByName("Btn_Cancel")->getPosition().y + 48;
    EXPECT_LT(buttonTop, textBottom);
    dismissDialogs();

    std::string many = kHerd;
    for (int i = 0; i < 9; ++i) {
        many += "no number " + std::to_string(i) + ";x\n";
    }
    dialog = shown(many);
    ASSERT_NE(dialog, nullptr);
    message = dialog->childNamed<engine::Text>("Text_2");
    EXPECT_GT(dialog->getChildByName("Card")->getContentSize().height, shortCard);
    EXPECT_GE(message->getContentSize().height, message->getTextLayout().size.height);
    dismissDialogs();

    // Its button speaks the user's language.
    LanguageCsvReader::setLanguageType(ZetLanguageType::SimplifiedChinese);
    LanguageCsvReader::getInstance()->resetLanguage(nullptr);
    dialog = shown(kHerd);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Button*>(dialog->getChildByName("Btn_Cancel"))->getTitleText(),
              "\u786e\u5b9a");
    LanguageCsvReader::setLanguageType(ZetLanguageType::English);
    LanguageCsvReader::getInstance()->resetLanguage(nullptr);
    dismissDialogs();
}

}  // namespace
