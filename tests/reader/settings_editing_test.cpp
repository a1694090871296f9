// Changing the scanner's settings from the rows of the information page,
// against a simulated scanner: switches, the temperature unit, the clock,
// and the switch-off time with its busy indicator, time-out and result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/edit_box.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "pages/reader/reader_infos.h"
#include "pages/settings/setting_layer.h"
#include "pages_support/app_fixture.h"
#include "views/input_view.h"
#include "views/items_node.h"

namespace {

using pages_test::AppTest;
using sim::Fault;

class SettingsEditing : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        startApp();
        page = ReaderInfos::getInstance();
        scanner = &addScanner("U-1", "Barn Scanner");
        connect("U-1");
        run(3.0f);
        selectTab("Btn_Settings");
        engine::Node* list = currentPage()->getChildByName("ScrollView_1");
        ASSERT_TRUE(click(list->getChildByName("scannerSetting")->getChildByName("Btn")));
        ASSERT_EQ(currentPage(), page);
        run(1.0f);
        ASSERT_FALSE(page->isLoading);
        scanner->clearRequests();
    }

    engine::Node* row(const char* name) const { return page->infoList->getChildByName(name); }
    engine::Widget* toggle(const char* name) const {
        return row(name)->childNamed<engine::Widget>("Btn");
    }
    std::string value(const char* name) const {
        return row(name)->childNamed<engine::Text>("text")->getString();
    }
    std::string caption(const char* name) const {
        for (engine::Node* child : row(name)->getChildren()) {
            if (child->isTextLabel() && child->getPositionX() < 0) {
                return static_cast<engine::Text*>(child)->getString();
            }
        }
        return "<no caption>";
    }
    // The requests with `code` the scanner received, as their data bytes.
    std::vector<std::vector<unsigned char>> sent(unsigned char code) const {
        std::vector<std::vector<unsigned char>> found;
        for (const auto& frame : scanner->requests()) {
            if (frame.size() >= 6 && frame[2] == code) {
                found.emplace_back(frame.begin() + 3, frame.end() - 3);
            }
        }
        return found;
    }
    // Clicks the row's own button, or its switch.
    void clickRow(const char* name) { ASSERT_TRUE(click(row(name)->getChildByName("Btn"))); }

    std::string dialogText() const {
        const std::vector<engine::Node*> dialogs = childrenNamed("WARNNING_action");
        if (dialogs.size() != 1) {
            return "<" + std::to_string(dialogs.size()) + " dialogs>";
        }
        return dialogs[0]->childNamed<engine::Text>("Text_2")->getString();
    }

    InputView* openAutoOffInput() {
        clickRow("AutoOff");
        return dynamic_cast<InputView*>(currentPage());
    }

    ReaderInfos* page = nullptr;
    sim::SimulatedScanner* scanner = nullptr;
};

TEST_F(SettingsEditing, SwitchesSendTheirNewStateAndTheCaptionFollowsAtOnce) {
    struct Case {
        const char* row;
        unsigned char code;
        const char* onCaption;
        const char* offCaption;
    };
    for (const Case& c : {Case{"Sound", 0x24, "SoundEnable", "SoundDisable"},
                          Case{"WriteEnable", 0x22, "WriteEnable", "WriteDisable"}}) {
        scanner->clearRequests();
        ASSERT_TRUE(toggle(c.row)->isBright()) << c.row;
        clickRow(c.row);
        EXPECT_FALSE(toggle(c.row)->isBright());
        EXPECT_EQ(caption(c.row), text(c.offCaption));
        clickRow(c.row);
        EXPECT_TRUE(toggle(c.row)->isBright());
        EXPECT_EQ(caption(c.row), text(c.onCaption));
        run(0.5f);
        EXPECT_EQ(sent(c.code), (std::vector<std::vector<unsigned char>>{{0}, {1}})) << c.row;
        // No feedback of their own.
        EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
        EXPECT_FALSE(mainScene()->isWaiting);
    }
    EXPECT_TRUE(scanner->state().soundEnable);
    EXPECT_TRUE(scanner->state().writeEnable);
}

TEST_F(SettingsEditing, TheTemperatureRowSwitchesTheUnit) {
    ASSERT_EQ(value("Temperature"), "°C");
    clickRow("Temperature");
    EXPECT_EQ(value("Temperature"), "°F");
    EXPECT_EQ(caption("Temperature"), text("TemperatureUnit_F"));
    EXPECT_EQ(BLEReceiver::getInstance()->getScanner("U-1")->temperatureUnit, 1);
    clickRow("Temperature");
    EXPECT_EQ(value("Temperature"), "°C");
    run(0.5f);
    EXPECT_EQ(sent(0x27), (std::vector<std::vector<unsigned char>>{{1}, {0}}));
    EXPECT_EQ(scanner->state().temperatureUnit, 0);
}

TEST_F(SettingsEditing, TheClockIsSetFromThePhone) {
    // The phone reads 5 March 2024, 09:07:02.
    clickRow("Time");
    run(0.5f);
    EXPECT_EQ(sent(0x23),
              (std::vector<std::vector<unsigned char>>{{0x24, 0x03, 0x05, 0x09, 0x07, 0x02}}));
    EXPECT_EQ(value("Time"), "24/03/05\n09:07:02");
    EXPECT_EQ(BLEReceiver::getInstance()->getScanner("U-1")->dateTime, "24/03/05\n09:07:02");
}

TEST_F(SettingsEditing, NoRowClickCountsWhileTheAppIsBusy) {
    mainScene()->isWaiting = true;
    for (const char* name : {"Time", "Sound", "WriteEnable", "Temperature", "AutoOff"}) {
        clickRow(name);
    }
    run(0.5f);
    EXPECT_TRUE(scanner->requests().empty());
    EXPECT_EQ(currentPage(), page);
    EXPECT_TRUE(toggle("Sound")->isBright());
    EXPECT_EQ(value("Temperature"), "°C");
}

TEST_F(SettingsEditing, ADragOfTheListIsNotAClick) {
    auto* button = dynamic_cast<engine::Widget*>(toggle("Sound"));
    const engine::Vec2 start = button->convertToWorldSpace(
        engine::Vec2{button->getContentSize().width / 2, button->getContentSize().height / 2});
    // 40 units up and back again: the finger ends on the switch, but the
    // list moved more than 30 units on the way.
    engine::TouchDispatcher* touches = engine::TouchDispatcher::getInstance();
    touches->touchBegan(1, start);
    touches->touchMoved(1, engine::Vec2{start.x, start.y + 40});
    EXPECT_TRUE(page->isScrolled);
    touches->touchMoved(1, start);
    touches->touchEnded(1, start);
    EXPECT_FALSE(page->isScrolled);
    EXPECT_TRUE(toggle("Sound")->isBright());

    // The same downwards.
    run(1.0f);
    touches->touchBegan(1, start);
    touches->touchMoved(1, engine::Vec2{start.x, start.y - 40});
    EXPECT_TRUE(page->isScrolled);
    touches->touchMoved(1, start);
    touches->touchEnded(1, start);
    EXPECT_TRUE(toggle("Sound")->isBright());

    // 20 units is still a click.
    run(1.0f);
    const engine::Vec2 again = button->convertToWorldSpace(
        engine::Vec2{button->getContentSize().width / 2, button->getContentSize().height / 2});
    touches->touchBegan(1, again);
    touches->touchMoved(1, engine::Vec2{again.x, again.y + 20});
    touches->touchMoved(1, again);
    touches->touchEnded(1, again);
    EXPECT_FALSE(toggle("Sound")->isBright());
    run(0.5f);
    EXPECT_EQ(sent(0x24), (std::vector<std::vector<unsigned char>>{{0}}));
}

TEST_F(SettingsEditing, TheSwitchOffTimeIsSentWhenItLiesFromThreeTo255) {
    struct Case {
        std::string typed;
        int sentValue;  // -1: ignored
    };
    const Case cases[] = {{"3", 3},  {"255", 255}, {"60", 60}, {"007", 7},
                          {"2", -1}, {"256", -1},  {"", -1},   {"abc", -1}};
    for (const Case& c : cases) {
        scanner->clearRequests();
        InputView* input = openAutoOffInput();
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(InputView::_txtBack);
        InputView::_txtBack(c.typed);
        run(0.5f);
        if (c.sentValue < 0) {
            EXPECT_TRUE(sent(0x25).empty()) << c.typed;
            EXPECT_TRUE(childrenNamed("loading_action").empty());
            EXPECT_EQ(currentPage(), input);
        } else {
            EXPECT_EQ(sent(0x25), (std::vector<std::vector<unsigned char>>{
                                      {static_cast<unsigned char>(c.sentValue)}}))
                << c.typed;
            EXPECT_EQ(scanner->state().autoOffTime, c.sentValue);
            EXPECT_EQ(dialogText(), text("SetSuccess")) << c.typed;
            EXPECT_TRUE(mainScene()->isWaiting);
            ASSERT_TRUE(click(childrenNamed("WARNNING_action")[0]->getChildByName("Btn_Cancel")));
            EXPECT_FALSE(mainScene()->isWaiting);
            EXPECT_EQ(value("AutoOff"), c.typed);
        }
        // The input page stays until its back button.
        ASSERT_EQ(currentPage(), input);
        ASSERT_TRUE(click(input->getChildByName("Top")->getChildByName("Btn_Back")));
        ASSERT_EQ(currentPage(), page);
        run(1.0f);
    }
    // Shown again, the page fills the row from the record.
    EXPECT_EQ(value("AutoOff"), "7s");
}

TEST_F(SettingsEditing, TypedAndSentThroughTheInputPage) {
    InputView* input = openAutoOffInput();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getEditBox()->getText(), "60");
    input->getEditBox()->setText("007");
    ASSERT_TRUE(click(input->getChildByName("btnSend")));
    EXPECT_EQ(childrenNamed("loading_action").size(), 1U);
    EXPECT_TRUE(mainScene()->isWaiting);
    run(0.5f);
    EXPECT_EQ(sent(0x25), (std::vector<std::vector<unsigned char>>{{7}}));
    EXPECT_TRUE(childrenNamed("loading_action").empty());
    EXPECT_EQ(dialogText(), text("SetSuccess"));
    // The reply ended the wait: its time-out never follows.
    run(10.5f);
    EXPECT_EQ(dialogText(), text("SetSuccess"));
}

TEST_F(SettingsEditing, ALateReplyAfterTheTimeOutStillShowsItsResult) {
    scanner->failNext(0x25, Fault::delayed(12.0f));
    InputView* input = openAutoOffInput();
    ASSERT_NE(input, nullptr);
    InputView::_txtBack("90");
    run(9.5f);
    EXPECT_EQ(childrenNamed("loading_action").size(), 1U);
    run(1.0f);
    EXPECT_TRUE(childrenNamed("loading_action").empty());
    EXPECT_EQ(dialogText(), text("SetFail"));
    EXPECT_TRUE(mainScene()->isWaiting);
    run(2.5f);
    EXPECT_EQ(dialogText(), text("SetSuccess"));
    EXPECT_EQ(scanner->state().autoOffTime, 90);
}

TEST_F(SettingsEditing, ALostLinkWhileTheInputIsOpenClosesBothPages) {
    InputView* input = openAutoOffInput();
    ASSERT_NE(input, nullptr);
    scanner->failNext(0x25, Fault::dropReply());
    InputView::_txtBack("90");
    run(0.5f);
    ASSERT_TRUE(mainScene()->isWaiting);
    ASSERT_EQ(childrenNamed("loading_action").size(), 1U);

    scanner->powerOff();
    run(0.5f);
    EXPECT_EQ(currentPage(), SettingLayer::getInstance());
    EXPECT_EQ(mainScene()->getPageStack().size(), 1U);
    EXPECT_TRUE(childrenNamed("loading_action").empty());
    ASSERT_EQ(childrenNamed("warnningScene").size(), 1U);
    ASSERT_TRUE(click(childrenNamed("warnningScene")[0]->getChildByName("Btn_Cancel")));
    EXPECT_FALSE(mainScene()->isWaiting);

    // Closing the page cancelled its time-out: no failure dialog follows.
    run(12.0f);
    EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
}

}  // namespace
