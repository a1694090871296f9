// The Settings tab: its four entries, the language page and the FAQ page,
// in the running app.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/settings_store.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "pages/reader/reader_infos.h"
#include "pages/settings/faq_layer.h"
#include "pages/settings/language_layer.h"
#include "pages/settings/setting_layer.h"
#include "pages_support/app_fixture.h"
#include "text/zet_language_type.h"
#include "views/items_node.h"

namespace {

using pages_test::AppTest;

// Drives the Settings tab in the running app and checks what the pages show, what the settings
// store holds and which page is on top. SetUp starts the app and selects the tab, so a test body
// begins on the settings page. The static helpers find entries, language rows and labels by name
// or tag, and the tests use them to click and then to read the result. The language is set through
// static calls and outlives a page, so TearDown puts English back before the base class takes the
// app down.
class SettingsPages : public AppTest {
  protected:
    // A failed ASSERT here makes gtest skip the test body, so the helpers are not run against some
    // other page.
    void SetUp() override {
        AppTest::SetUp();
        startApp();
        selectTab("Btn_Settings");
        ASSERT_EQ(currentPage(), SettingLayer::getInstance());
    }
    // gtest runs this even after a test body stops at a failed ASSERT, so a language picked
    // halfway does not leak into the next test. The type is set first because resetLanguage
    // relabels the scene from the language in force.
    void TearDown() override {
        LanguageCsvReader::setLanguageType(ZetLanguageType::English);
        LanguageCsvReader::getInstance()->resetLanguage(mainScene());
        AppTest::TearDown();
    }

    static engine::Node* entry(const char* name) {
        return SettingLayer::getInstance()->getChildByName("ScrollView_1")->getChildByName(name);
    }
    // ASSERT_TRUE needs a void function and returns from this helper alone. The calling test runs
    // on after a failed click, which is why callers check the current page next.
    static void clickEntry(const char* name) {
        ASSERT_TRUE(click(entry(name)->getChildByName("Btn")));
    }
    // Gives null when the page on top is not a LanguageLayer, which covers a click that did not
    // open it. Callers check for null before using the page.
    static LanguageLayer* openLanguagePage() {
        clickEntry("Language");
        return dynamic_cast<LanguageLayer*>(currentPage());
    }
    // A row's tag is the number of its language type, so French is looked up as tag 4.
    static engine::Node* languageRow(LanguageLayer* page, ZetLanguageType type) {
        return page->getChildByName("ScrollView_1")->getChildByTag(static_cast<int>(type));
    }
    // The types whose rows stand out (their "Btn" dimmed).
    static std::vector<int> marked(LanguageLayer* page) {
        // Tags are collected in child order and returned as a list, so a comparison with {4} fails
        // both when no row is marked and when the earlier language stays marked beside the new
        // one.
        std::vector<int> types;
        for (engine::Node* row : page->getChildByName("ScrollView_1")->getChildren()) {
            if (!row->childNamed<engine::Widget>("Btn")->isBright()) {
                types.push_back(row->getTag());
            }
        }
        return types;
    }
    // The first text label named `name` below `node`, depth first.
    static engine::Text* findLabelNode(engine::Node* node, const char* name) {
        // `node` itself is not tested. A child's whole subtree is searched before its next
        // sibling, so a match deep under the first child wins over a direct match in the second.
        for (engine::Node* child : node->getChildren()) {
            if (child->isTextLabel() && child->getName() == name) {
                return static_cast<engine::Text*>(child);
            }
            if (engine::Text* below = findLabelNode(child, name)) {
                return below;
            }
        }
        return nullptr;
    }
    static std::string findLabel(engine::Node* node, const char* name) {
        engine::Text* label = findLabelNode(node, name);
        return label != nullptr ? label->getString() : "<none>";
    }
    static int storedLanguage() {
        // The default of -1 lies outside the language numbers 1 to 5 used here, so an absent key
        // cannot pass for a stored language.
        return engine::SettingsStore::getInstance()->getIntegerForKey(
            LanguageCsvReader::kLanguageTypeKey, -1);
    }
};

TEST_F(SettingsPages, EveryEntryThatOpensAPageShowsItsArrow) {
    for (const char* name : {"Language", "FAQ", "scannerSetting"}) {
        EXPECT_TRUE(entry(name)->getChildByName("BoardA_1")->isVisible()) << name;
    }
    // It leads nowhere, so it promises nothing.
    EXPECT_FALSE(entry("WebLink")->getChildByName("BoardA_1")->isVisible());
}

TEST_F(SettingsPages, TheLanguagePageMarksTheStoredLanguageAndStoresItAgain) {
    struct Case {
        int stored;  // -1: nothing stored
        int marked;
    };
    // With the key deleted the page falls back to 2, marks that row and writes 2 to the store. A
    // stored 3 or 1 is kept and written back unchanged.
    for (const Case& c : {Case{-1, 2}, Case{3, 3}, Case{1, 1}}) {
        engine::SettingsStore* store = engine::SettingsStore::getInstance();
        if (c.stored < 0) {
            ASSERT_TRUE(store->deleteValueForKey(LanguageCsvReader::kLanguageTypeKey));
        } else {
            ASSERT_TRUE(store->setIntegerForKey(LanguageCsvReader::kLanguageTypeKey, c.stored));
        }
        // No row is clicked in this test: opening the page has to do both the marking and the
        // storing, so the store must be prepared before this call.
        LanguageLayer* page = openLanguagePage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(marked(page), std::vector<int>{c.marked}) << c.stored;
        EXPECT_EQ(storedLanguage(), c.marked);
        SceneControl::getInstance()->jumpBack();
    }
}

TEST_F(SettingsPages, APickRelabelsTheSceneAndRebuildsTheInformationPage) {
    addScanner("U-1", "Barn Scanner");
    connect("U-1");
    run(3.0f);
    LanguageLayer* page = openLanguagePage();
    ASSERT_NE(page, nullptr);
    // Kept before the pick, because text() follows the language in force and gives the French
    // title afterwards.
    const std::string englishTitle = text("Title_Language");

    ASSERT_TRUE(click(languageRow(page, ZetLanguageType::French)->getChildByName("Btn")));
    EXPECT_EQ(storedLanguage(), 4);
    EXPECT_EQ(marked(page), std::vector<int>{4});
    // Texts now come from the French column.
    EXPECT_EQ(LanguageCsvReader::getInstance()->getCurrentColumn(), 4);
    // Guards the label checks below: if both languages had the same title, a label that was not
    // relabelled would still match.
    EXPECT_NE(text("Title_Language"), englishTitle);
    // Labels of the running scene: this page and the tab bar.
    EXPECT_EQ(findLabel(page, "Title_Language"), text("Title_Language"));
    EXPECT_EQ(findLabel(mainScene()->getTabBar(), "Tab_Settings"), text("Tab_Settings"));
    // The information page is filled by code, out of the scene.
    engine::Node* battery = ReaderInfos::getInstance()->infoList->getChildByName("Battery");
    bool captionInFrench = false;
    for (engine::Node* child : battery->getChildren()) {
        // The caption is recognised by being a text label left of the row's origin, not by name.
        // The label test stands first so that the cast is reached for text labels alone, and |=
        // keeps an earlier match while the loop goes on.
        captionInFrench |= child->isTextLabel() && child->getPositionX() < 0 &&
                           static_cast<engine::Text*>(child)->getString() == text("BatteryLevel");
    }
    EXPECT_TRUE(captionInFrench);

    // The same language again stores and relabels again.
    findLabelNode(page, "Title_Language")->setString("stale");
    // The title was overwritten by hand just before, so a pick that returned early for an
    // unchanged language would leave "stale" on the page.
    ASSERT_TRUE(click(languageRow(page, ZetLanguageType::French)->getChildByName("Btn")));
    EXPECT_EQ(findLabel(page, "Title_Language"), text("Title_Language"));
    EXPECT_EQ(storedLanguage(), 4);

    // Back on the settings page, which relabels itself as it enters.
    SceneControl::getInstance()->jumpBack();
    EXPECT_EQ(findLabel(SettingLayer::getInstance(), "Item_Language"), text("Item_Language"));
}

TEST_F(SettingsPages, TheWebLinkEntryDoesNothing) {
    const std::size_t pages = mainScene()->getPageStack().size();
    clickEntry("WebLink");
    // Half a second passes before the checks, so a page or dialog that opens with a delay is
    // caught too.
    run(0.5f);
    EXPECT_EQ(mainScene()->getPageStack().size(), pages);
    EXPECT_EQ(currentPage(), SettingLayer::getInstance());
    EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
}

TEST_F(SettingsPages, LanguageAndFaqOpenANewPageEachTime) {
    auto* row = dynamic_cast<ItemsNode*>(entry("FAQ"));
    ASSERT_NE(row, nullptr);
    // The row's handler is called directly and twice without going back, so the second call comes
    // while the first FAQ page is still on the stack. That keeps both pages alive for the pointer
    // comparison.
    row->getBtnBack()(nullptr);
    auto* first = dynamic_cast<FAQLayer*>(currentPage());
    row->getBtnBack()(nullptr);
    auto* second = dynamic_cast<FAQLayer*>(currentPage());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Three pages: the settings page and the two FAQ pages above it.
    EXPECT_EQ(mainScene()->getPageStack().size(), 3U);
}

TEST_F(SettingsPages, TheFaqShowsEveryQuestionAndAnswerInEachLanguage) {
    for (int language = 1; language <= 5; ++language) {
        // Set before the entry is clicked, since the new page takes its texts from the language in
        // force. Nine questions and nine answers make 18 ids a language, from FAQ_Q1 to FAQ_A9.
        LanguageCsvReader::setLanguageType(static_cast<ZetLanguageType>(language));
        clickEntry("FAQ");
        auto* page = dynamic_cast<FAQLayer*>(currentPage());
        ASSERT_NE(page, nullptr);
        for (int n = 1; n <= 9; ++n) {
            for (const char* kind : {"FAQ_Q", "FAQ_A"}) {
                const std::string id = kind + std::to_string(n);
                SCOPED_TRACE(id + " in language " + std::to_string(language));
                const std::string shown = findLabel(page, id.c_str());
                EXPECT_EQ(shown, text(id.c_str()));
                // The comparison above would also pass if the label and the table text were both
                // empty.
                EXPECT_FALSE(shown.empty());
            }
        }
        ASSERT_TRUE(click(page->getChildByName("Top")->getChildByName("Btn_Back")));
        ASSERT_EQ(currentPage(), SettingLayer::getInstance());
    }
}

// Each text as high as its lines, one under the other with the layout's
// gaps: no hole under a short answer, no answer running into the next.
TEST_F(SettingsPages, FaqAnswersAreAsHighAsTheirTextInEachLanguage) {
    for (int language = 1; language <= 5; ++language) {
        SCOPED_TRACE(language);
        LanguageCsvReader::setLanguageType(static_cast<ZetLanguageType>(language));
        clickEntry("FAQ");
        auto* page = dynamic_cast<FAQLayer*>(currentPage());
        ASSERT_NE(page, nullptr);
        auto* list = page->childNamed<engine::ScrollView>("ScrollView_1");
        ASSERT_NE(list, nullptr);
        // Positions grow upwards, so the walk starts at the content's top edge and the first entry
        // is measured against that.
        float lowest = list->getInnerContainerSize().height;
        float previousBottom = lowest;
        for (engine::Node* entry : list->getChildren()) {
            // The position refers to the anchor point. An entry 40 high at y 500 with anchor 0.5
            // has its top at 520 and its bottom at 480. If the next top is 460 the gap is 20 and
            // passes; a top of 485 gives -5, an overlap. The children must therefore be listed
            // from top to bottom.
            const float top = entry->getPositionY() +
                              (1.0f - entry->getAnchorPoint().y) * entry->getContentSize().height;
            const float bottom = top - entry->getContentSize().height;
            EXPECT_GE(previousBottom - top, 0.0f) << entry->getName() << " overlaps";
            EXPECT_LE(previousBottom - top, 32.0f) << entry->getName() << " leaves a hole";
            // Entries that are not texts take part in the gap checks but have no lines to measure.
            // For a text, three lines of 30 call for a height of 90, give or take 1.
            if (auto* label = dynamic_cast<engine::Text*>(entry)) {
                const engine::TextLayout& lines = label->getTextLayout();
                EXPECT_NEAR(entry->getContentSize().height,
                            lines.lineHeight * static_cast<float>(lines.lines.size()), 1.0f)
                    << entry->getName();
            }
            previousBottom = bottom;
            lowest = std::min(lowest, bottom);
        }
        // The content (longer than the window) ends the bottom margin under the last answer.
        EXPECT_NEAR(lowest, FAQLayer::kBottomMargin, 1.0f);
        ASSERT_TRUE(click(page->getChildByName("Top")->getChildByName("Btn_Back")));
    }
}

TEST_F(SettingsPages, TheScannerSettingsEntryOpensTheInformationPage) {
    clickEntry("scannerSetting");
    // Compared with the shared instance: unlike the FAQ, this page is not created anew by the
    // click.
    EXPECT_EQ(currentPage(), ReaderInfos::getInstance());
}

}  // namespace
