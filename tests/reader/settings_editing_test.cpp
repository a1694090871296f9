// Changing the scanner's settings from the rows of the information page,
// against a simulated scanner: switches, the temperature unit, the clock,
// and the switch-off time with its busy indicator, time-out and result;
// each change confirmed only by the scanner's reply, and the question to
// set a clock that is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/edit_box.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "pages/reader/reader_infos.h"
#include "pages/settings/setting_layer.h"
#include "pages_support/app_fixture.h"
#include "text/fill_text.h"
#include "views/input_view.h"
#include "views/items_node.h"
#include "views/toast.h"

namespace {

using pages_test::AppTest;
using sim::Fault;

// Every test starts on the information page after its first read has finished, with the simulated
// scanner connected and its request log empty. What sent() finds afterwards was therefore caused
// by the test's own clicks.
class SettingsEditing : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        startApp();
        page = ReaderInfos::getInstance();
        scanner = &addScanner("U-1", "Barn Scanner");
        // Set before the page first reads the scanner, since a clock more than a minute off would
        // put the offer to set it over the page.
        setScannerClock(*scanner);
        connect("U-1");
        run(3.0f);
        selectTab("Btn_Settings");
        engine::Node* list = currentPage()->getChildByName("ScrollView_1");
        ASSERT_TRUE(click(list->getChildByName("scannerSetting")->getChildByName("Btn")));
        ASSERT_EQ(currentPage(), page);
        run(1.0f);
        ASSERT_FALSE(page->isLoading);
        // Connecting and opening the page may have sent requests of their own. Dropping them here
        // lets a test compare the whole log with what it expects.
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
            // The code is the third byte, and the data run from the fourth up to the last three
            // bytes. A frame of 7 bytes has one data byte and one of 6 has none. Anything shorter
            // would turn the range around, so it is passed over.
            if (frame.size() >= 6 && frame[2] == code) {
                found.emplace_back(frame.begin() + 3, frame.end() - 3);
            }
        }
        return found;
    }
    // Clicks the row's own button, or its switch.
    void clickRow(const char* name, const char* widget = "Btn") {
        ASSERT_TRUE(click(row(name)->getChildByName(widget))) << name << "/" << widget;
    }
    // The unit the °C | °F switch marks.
    std::string markedUnit() const {
        const engine::Node* temperature = row("Temperature");
        // The mark and both buttons are children of the same row, so their x positions can be
        // compared directly. Only an exact match with the °F button counts as °F; any other
        // position reads as °C.
        const float mark = temperature->getChildByName("UnitMark")->getPositionX();
        return mark == temperature->getChildByName("Btn_F")->getPositionX() ? "°F" : "°C";
    }
    // The short notice shown now; empty when none.
    static std::string toast() {
        const Toast* shown = Toast::shownOver(mainScene());
        return shown != nullptr ? shown->getText() : "";
    }

    std::string dialogText() const {
        const std::vector<engine::Node*> dialogs = childrenNamed("WARNNING_action");
        // The count stands in for the text when there is not exactly one dialog. A comparison then
        // fails with "<0 dialogs>" or "<2 dialogs>" in its message, and an empty list is never
        // indexed.
        if (dialogs.size() != 1) {
            return "<" + std::to_string(dialogs.size()) + " dialogs>";
        }
        return dialogs[0]->childNamed<engine::Text>("Text_2")->getString();
    }

    // Gives null when the click did not bring up the input page. A failed assertion inside
    // clickRow ends only clickRow, so each caller has to check the result before going on.
    InputView* openAutoOffInput() {
        clickRow("AutoOff");
        return dynamic_cast<InputView*>(currentPage());
    }

    // Tests that leave the page and open it again go on using this pointer, so they depend on
    // getInstance() giving the same page for each visit.
    ReaderInfos* page = nullptr;
    sim::SimulatedScanner* scanner = nullptr;
};

TEST_F(SettingsEditing, EachChangeIsConfirmedWithItsNewValueOnlyOnceTheScannerSaysSo) {
    struct Case {
        const char* row;
        const char* widget;
        unsigned char code;
        std::vector<unsigned char> data;
        std::string notice;
    };
    // The clock travels as two decimal digits to a byte, without the century: 2024/03/05 09:07:02
    // is sent as 24 03 05 09 07 02 in hexadecimal. The expected time is the same however long the
    // test has run, so it depends on the app's clock not advancing with run().
    const Case cases[] = {
        {"Sound", "Btn", 0x24, {0}, text("SoundDisable")},
        {"WriteEnable", "Btn", 0x22, {0}, text("WriteDisable")},
        {"Temperature", "Btn_F", 0x27, {1}, text("TemperatureUnit_F")},
        {"Time",
         "Btn",
         0x23,
         {0x24, 0x03, 0x05, 0x09, 0x07, 0x02},
         fillText(text("Toast_ClockSet"), {"2024/03/05 09:07:02"})},
    };
    // Slower than the 0.1 s wait after each click, so the moment between the request and its reply
    // can be looked at. The reply is in by the second check, 1.1 s after the click.
    scanner->setLinkDelay(0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        scanner->clearRequests();
        run(3.0f);  // the last notice has gone
        clickRow(c.row, c.widget);
        run(0.1f);
        EXPECT_EQ(toast(), "") << "not before the reply";
        run(1.0f);
        // The whole list is compared, so a change sent twice would fail as surely as one with
        // wrong data.
        EXPECT_EQ(sent(c.code), (std::vector<std::vector<unsigned char>>{c.data}));
        EXPECT_EQ(toast(), c.notice);
        EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
        EXPECT_FALSE(mainScene()->isWaiting);
    }
    EXPECT_FALSE(scanner->state().soundEnable);
    EXPECT_FALSE(scanner->state().writeEnable);
    EXPECT_EQ(scanner->state().temperatureUnit, 1);
    EXPECT_FALSE(toggle("Sound")->isBright());
    EXPECT_EQ(markedUnit(), "°F");
    EXPECT_EQ(value("Time"), "2024/03/05 09:07:02");

    // The switch-off time, through its input page and busy indicator.
    InputView* input = openAutoOffInput();
    ASSERT_NE(input, nullptr);
    // Calls the input page's callback directly, as if 90 had been sent from it. The busy indicator
    // has to be there when the call returns, before a single frame has run.
    InputView::_txtBack("90");
    EXPECT_EQ(childrenNamed("loading_action").size(), 1U);
    run(1.0f);
    EXPECT_EQ(toast(), fillText(text("Toast_AutoOffSet"), {"90"}));
    EXPECT_TRUE(childrenNamed("loading_action").empty());
    EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
    EXPECT_FALSE(mainScene()->isWaiting);
}

TEST_F(SettingsEditing, ARefusedOrUnansweredChangeSaysSoAndTheControlShowsTheScannersValue) {
    struct Case {
        const char* row;
        const char* widget;
        unsigned char code;
        Fault fault;
        // Seconds after which the notice must be showing. A refusal is itself an answer and comes
        // within 1 s; after a dropped reply only the time-out can end the wait, hence 10.2 s.
        float wait;
        std::string notice;
    };
    // A refusal notice also names the value still in force. Sound is on before the click, so
    // refusing to turn it off reads as the refusal, a space and the text for sound enabled. The
    // clock's refusal has no such ending.
    const std::string refused = text("Toast_SetRefused") + " ";
    const std::string noReply = text("Toast_SetNoReply");
    // A dropped reply leaves it open whether the scanner took the change:
    // the page asks it again.
    const Case cases[] = {
        {"Sound", "Btn", 0x24, Fault::refuse(), 1.0f, refused + text("SoundEnable")},
        {"Sound", "Btn", 0x24, Fault::dropReply(), 10.2f, noReply},
        {"WriteEnable", "Btn", 0x22, Fault::refuse(), 1.0f, refused + text("WriteEnable")},
        {"Temperature", "Btn_F", 0x27, Fault::refuse(), 1.0f, refused + text("TemperatureUnit_C")},
        {"Temperature", "Btn_F", 0x27, Fault::dropReply(), 10.2f, noReply},
        {"Time", "Btn", 0x23, Fault::refuse(), 1.0f, text("Toast_SetRefused")},
    };
    // Held by reference so that each case sees the record as the page has just left it. A copy
    // would keep the values from before the first change.
    const ScannerInfo& record = *BLEReceiver::getInstance()->getScanner("U-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.notice);
        // Written straight into the simulated scanner, because an earlier case may have changed
        // it. The app learns of it only through the update button below, which must come before
        // the fault is set up.
        scanner->state().soundEnable = true;
        scanner->state().writeEnable = true;
        scanner->state().temperatureUnit = 0;
        ASSERT_TRUE(click(page->getChildByName("Top")->getChildByName("btnUpdate")));
        run(3.0f);
        scanner->failNext(c.code, c.fault);
        const std::string clockBefore = value("Time");
        clickRow(c.row, c.widget);
        run(c.wait);
        EXPECT_EQ(toast(), c.notice);
        // The time that was asked for must not appear in the row unless the scanner accepted it.
        EXPECT_EQ(value("Time"), clockBefore);
        // Leaves time for the page to read the scanner again after an unanswered change, before
        // controls, record and scanner are compared.
        run(0.5f);
        // The controls and the record show what the scanner has.
        const sim::ScannerState& held = scanner->state();
        EXPECT_EQ(toggle("Sound")->isBright(), held.soundEnable);
        EXPECT_EQ(toggle("WriteEnable")->isBright(), held.writeEnable);
        EXPECT_EQ(markedUnit(), held.temperatureUnit == 1 ? "°F" : "°C");
        EXPECT_EQ(record.soundEnable, held.soundEnable);
        EXPECT_EQ(record.writeEnable, held.writeEnable);
        EXPECT_EQ(record.temperatureUnit, held.temperatureUnit);
        EXPECT_FALSE(mainScene()->isWaiting);
        // Only a refusal tells in advance what the scanner holds: the values set at the top of the
        // loop. After a dropped reply the checks above go by whatever it has.
        if (c.fault.kind == Fault::Kind::Refuse) {
            EXPECT_TRUE(held.soundEnable && held.writeEnable && held.temperatureUnit == 0);
        }
    }
}

// A switch's reply that comes while the switch-off time waits is the
// switch's, not the switch-off time's result.
TEST_F(SettingsEditing, EachStatusReplyGoesToTheChangeItAnswers) {
    scanner->setLinkDelay(0.3f);
    // The switch's reply arrives within the first second and the switch-off time's only after two.
    // Both changes are open at once, and the replies come one on each side of the first check.
    scanner->failNext(0x25, Fault::delayed(2.0f));
    clickRow("Sound");
    // The row opens although the sound change is still unanswered. A switch therefore does not
    // make the app busy, for a busy app would ignore this click.
    InputView* input = openAutoOffInput();
    ASSERT_NE(input, nullptr);
    InputView::_txtBack("90");
    run(1.0f);
    EXPECT_EQ(toast(), text("SoundDisable"));
    EXPECT_EQ(childrenNamed("loading_action").size(), 1U) << "still waiting for its own reply";
    EXPECT_TRUE(mainScene()->isWaiting);
    run(2.5f);
    EXPECT_EQ(toast(), fillText(text("Toast_AutoOffSet"), {"90"}));
    EXPECT_TRUE(childrenNamed("loading_action").empty());
    EXPECT_FALSE(mainScene()->isWaiting);
}

TEST_F(SettingsEditing, TheUnitSwitchSendsNothingForTheUnitItAlreadyShows) {
    ASSERT_EQ(markedUnit(), "°C");
    clickRow("Temperature", "Btn_C");
    run(0.5f);
    EXPECT_TRUE(sent(0x27).empty());
    // No frame runs between this tap and the next. If the mark waited for the reply, °C would
    // still count as the shown unit, the second tap would send nothing, and the scanner would end
    // up on °F.
    clickRow("Temperature", "Btn_F");
    EXPECT_EQ(markedUnit(), "°F") << "the switch follows the tap at once";
    EXPECT_EQ(value("Temperature"), "°F");
    clickRow("Temperature", "Btn_C");
    run(0.5f);
    // Both taps were sent, in the order they were made, and the tap on °C before them left no
    // trace.
    EXPECT_EQ(sent(0x27), (std::vector<std::vector<unsigned char>>{{1}, {0}}));
    EXPECT_EQ(scanner->state().temperatureUnit, 0);
    EXPECT_EQ(toast(), text("TemperatureUnit_C"));
}

TEST_F(SettingsEditing, AClockMoreThanAMinuteOffIsOfferedASync) {
    struct Case {
        int offset;
        bool offered;
    };
    // The limit is tried in both directions. A difference of exactly 60 seconds is still accepted,
    // and 65 is offered a sync whether the scanner is ahead or behind.
    for (const Case& c : {Case{-65, true}, Case{65, true}, Case{-30, false}, Case{60, false}}) {
        SCOPED_TRACE(c.offset);
        setScannerClock(*scanner, c.offset);
        // Each visit of the page asks once.
        ASSERT_TRUE(click(page->getChildByName("Top")->getChildByName("Btn_Back")));
        ASSERT_NE(currentPage(), page);
        engine::Node* list = currentPage()->getChildByName("ScrollView_1");
        ASSERT_TRUE(click(list->getChildByName("scannerSetting")->getChildByName("Btn")));
        run(1.0f);
        // Without this the second offered case would still find the clock request of the first one
        // in the log.
        scanner->clearRequests();
        const std::vector<engine::Node*> offers = childrenNamed("WARNNING_action");
        if (!c.offered) {
            EXPECT_TRUE(offers.empty());
            continue;
        }
        ASSERT_EQ(offers.size(), 1U);
        EXPECT_EQ(offers[0]->childNamed<engine::Text>("Text_tITLE")->getString(),
                  text("Title_ClockOff"));
        // The question quotes the time the scanner would be given, which is also what the request
        // then carries.
        EXPECT_NE(dialogText().find("2024/03/05 09:07:02"), std::string::npos) << dialogText();
        // In this dialog Btn_Delete is the button that agrees: its click sends the clock.
        ASSERT_TRUE(click(offers[0]->getChildByName("Btn_Delete")));
        run(1.0f);
        EXPECT_EQ(sent(0x23),
                  (std::vector<std::vector<unsigned char>>{{0x24, 0x03, 0x05, 0x09, 0x07, 0x02}}));
        EXPECT_EQ(toast(), fillText(text("Toast_ClockSet"), {"2024/03/05 09:07:02"}));
        EXPECT_FALSE(mainScene()->isWaiting);
    }
    // "Not now" leaves the clock alone.
    setScannerClock(*scanner, -65);
    // The last case of the loop was not offered anything, so this visit has not asked yet and a
    // plain update can still bring up the question. Showing the question uses up the visit's one
    // chance; reading a good clock does not.
    ASSERT_TRUE(click(page->getChildByName("Top")->getChildByName("btnUpdate")));
    run(1.0f);
    ASSERT_EQ(childrenNamed("WARNNING_action").size(), 1U);
    scanner->clearRequests();
    ASSERT_TRUE(click(childrenNamed("WARNNING_action")[0]->getChildByName("Btn_Cancel")));
    run(1.0f);
    EXPECT_TRUE(sent(0x23).empty());
    // Declining has to end the wait as well, or the page would ignore every click that follows.
    EXPECT_FALSE(mainScene()->isWaiting);
    // Asked once per visit: another read says nothing.
    ASSERT_TRUE(click(page->getChildByName("Top")->getChildByName("btnUpdate")));
    run(1.0f);
    EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
}

TEST_F(SettingsEditing, NoRowClickCountsWhileTheAppIsBusy) {
    // Set by hand, with no change under way. The clicks below still reach their buttons, as
    // clickRow asserts, so it is the page that has to turn them down.
    mainScene()->isWaiting = true;
    for (const char* name : {"Time", "Sound", "WriteEnable", "AutoOff"}) {
        clickRow(name);
    }
    clickRow("Temperature", "Btn_F");
    run(0.5f);
    EXPECT_TRUE(scanner->requests().empty());
    // The AutoOff row would have opened its input page over this one.
    EXPECT_EQ(currentPage(), page);
    EXPECT_TRUE(toggle("Sound")->isBright());
    EXPECT_EQ(value("Temperature"), "°C");
}

TEST_F(SettingsEditing, ADragOfTheListIsNotAClick) {
    auto* button = dynamic_cast<engine::Widget*>(toggle("Sound"));
    // The middle of the switch in world coordinates, worked out before the list moves, so the
    // finger can return to exactly where it went down.
    const engine::Vec2 start = button->convertToWorldSpace(
        engine::Vec2{button->getContentSize().width / 2, button->getContentSize().height / 2});
    // 40 units up and back again: the finger ends on the switch, but the
    // list moved more than 30 units on the way.
    engine::TouchDispatcher* touches = engine::TouchDispatcher::getInstance();
    touches->touchBegan(1, start);
    touches->touchMoved(1, engine::Vec2{start.x, start.y + 40});
    // The flag is raised during the move and stays up when the finger comes back, which is how the
    // release knows it is not a click. The end of the touch clears it for the next one.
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
    // Worked out afresh, since the list need not have come to rest where it was before the two
    // drags.
    const engine::Vec2 again = button->convertToWorldSpace(
        engine::Vec2{button->getContentSize().width / 2, button->getContentSize().height / 2});
    touches->touchBegan(1, again);
    touches->touchMoved(1, engine::Vec2{again.x, again.y + 20});
    touches->touchMoved(1, again);
    touches->touchEnded(1, again);
    EXPECT_FALSE(toggle("Sound")->isBright());
    run(0.5f);
    // Nothing has cleared the log since SetUp, so this single request also shows that neither drag
    // sent one.
    EXPECT_EQ(sent(0x24), (std::vector<std::vector<unsigned char>>{{0}}));
}

TEST_F(SettingsEditing, TheSwitchOffTimeIsSentWhenItLiesFromThreeTo255) {
    struct Case {
        std::string typed;
        int sentValue;  // -1: ignored
    };
    // Both ends of the range are tried with their neighbours: 3 and 255 are sent, 2 and 256 are
    // not. Leading zeros do not matter, so 007 goes out as 7. Empty text and letters are ignored
    // like a number out of range.
    const Case cases[] = {{"3", 3},  {"255", 255}, {"60", 60}, {"007", 7},
                          {"2", -1}, {"256", -1},  {"", -1},   {"abc", -1}};
    for (const Case& c : cases) {
        scanner->clearRequests();
        InputView* input = openAutoOffInput();
        ASSERT_NE(input, nullptr);
        // Opening the input page must have installed the callback; calling an empty one would
        // throw.
        ASSERT_TRUE(InputView::_txtBack);
        InputView::_txtBack(c.typed);
        run(0.5f);
        if (c.sentValue < 0) {
            EXPECT_TRUE(sent(0x25).empty()) << c.typed;
            EXPECT_TRUE(childrenNamed("loading_action").empty());
            // Ignored text neither starts a wait nor closes the page, so the user can correct it.
            EXPECT_EQ(currentPage(), input);
        } else {
            EXPECT_EQ(sent(0x25), (std::vector<std::vector<unsigned char>>{
                                      {static_cast<unsigned char>(c.sentValue)}}))
                << c.typed;
            EXPECT_EQ(scanner->state().autoOffTime, c.sentValue);
            // A notice with the new value, no dialog to close.
            EXPECT_EQ(toast(), fillText(text("Toast_AutoOffSet"), {std::to_string(c.sentValue)}))
                << c.typed;
            EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
            EXPECT_FALSE(mainScene()->isWaiting);
            EXPECT_EQ(value("AutoOff"), std::to_string(c.sentValue) + " s");
        }
        // The input page stays until its back button.
        ASSERT_EQ(currentPage(), input);
        // The next case clicks the row on the information page, so the input page has to be left
        // first.
        ASSERT_TRUE(click(input->getChildByName("Top")->getChildByName("Btn_Back")));
        ASSERT_EQ(currentPage(), page);
        run(1.0f);
    }
    // 7 was the last value accepted. The four ignored texts after it must not have changed the
    // row.
    EXPECT_EQ(value("AutoOff"), "7 s");
}

TEST_F(SettingsEditing, TypedAndSentThroughTheInputPage) {
    InputView* input = openAutoOffInput();
    ASSERT_NE(input, nullptr);
    // The box opens with the scanner's present value, not empty.
    EXPECT_EQ(input->getEditBox()->getText(), "60");
    input->getEditBox()->setText("007");
    // Goes through the edit box and its send button, where the other tests call the callback
    // themselves.
    ASSERT_TRUE(click(input->getChildByName("btnSend")));
    EXPECT_EQ(childrenNamed("loading_action").size(), 1U);
    EXPECT_TRUE(mainScene()->isWaiting);
    run(0.5f);
    EXPECT_EQ(sent(0x25), (std::vector<std::vector<unsigned char>>{{7}}));
    EXPECT_TRUE(childrenNamed("loading_action").empty());
    EXPECT_EQ(toast(), fillText(text("Toast_AutoOffSet"), {"7"}));
    // The reply ended the wait: its time-out never follows.
    run(10.5f);
    EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
}

TEST_F(SettingsEditing, ALateReplyAfterTheTimeOutStillShowsItsResult) {
    // The reply comes at 12 s, later than the time-out, which falls between the checks at 9.5 and
    // 10.5 s. By 13 s the reply must have been dealt with.
    scanner->failNext(0x25, Fault::delayed(12.0f));
    InputView* input = openAutoOffInput();
    ASSERT_NE(input, nullptr);
    InputView::_txtBack("90");
    run(9.5f);
    EXPECT_EQ(childrenNamed("loading_action").size(), 1U);
    run(1.0f);
    EXPECT_TRUE(childrenNamed("loading_action").empty());
    EXPECT_EQ(dialogText(), text("SetFail"));
    // The busy indicator has gone, but the failure dialog keeps the app waiting until it is
    // closed.
    EXPECT_TRUE(mainScene()->isWaiting);
    // Unanswered, the page asks the scanner what it has (it did take it).
    EXPECT_EQ(value("AutoOff"), "90 s");
    EXPECT_EQ(BLEReceiver::getInstance()->getScanner("U-1")->autoOffTime, 90);
    run(2.5f);
    // The late reply says it took after all.
    EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
    EXPECT_EQ(toast(), fillText(text("Toast_AutoOffSet"), {"90"}));
    EXPECT_FALSE(mainScene()->isWaiting);
    EXPECT_EQ(scanner->state().autoOffTime, 90);
    EXPECT_EQ(BLEReceiver::getInstance()->getScanner("U-1")->autoOffTime, 90);
}

TEST_F(SettingsEditing, ALostLinkWhileTheInputIsOpenClosesBothPages) {
    InputView* input = openAutoOffInput();
    ASSERT_NE(input, nullptr);
    // With its reply dropped, the change is still open when the scanner goes off, so the page is
    // closed in the middle of a wait.
    scanner->failNext(0x25, Fault::dropReply());
    InputView::_txtBack("90");
    run(0.5f);
    ASSERT_TRUE(mainScene()->isWaiting);
    ASSERT_EQ(childrenNamed("loading_action").size(), 1U);

    scanner->powerOff();
    run(0.5f);
    EXPECT_EQ(currentPage(), SettingLayer::getInstance());
    // Only the settings page is left: the input page and the information page beneath it have both
    // gone.
    EXPECT_EQ(mainScene()->getPageStack().size(), 1U);
    EXPECT_TRUE(childrenNamed("loading_action").empty());
    ASSERT_EQ(childrenNamed("warnningScene").size(), 1U);
    // The lost link has its own notice, apart from the WARNNING_action dialogs, and closing it is
    // what lets the app take clicks again.
    ASSERT_TRUE(click(childrenNamed("warnningScene")[0]->getChildByName("Btn_Cancel")));
    EXPECT_FALSE(mainScene()->isWaiting);

    // Closing the page cancelled its time-out: no failure dialog follows.
    run(12.0f);
    EXPECT_TRUE(childrenNamed("WARNNING_action").empty());
}

}  // namespace
