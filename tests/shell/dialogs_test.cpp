/*
 * Tests the message dialogs, the delete choice and the busy indicator by building them from their
 * layouts, putting them over a page and tapping. The checks follow a dialog from its default texts
 * through the answer passed to callBack to its removal, and make sure that touches do not reach
 * what lies below. An open message dialog is found on the main scene by the name WARNNING_action,
 * so looking up that name tells whether one is showing. Where a test needs a frame to pass, it
 * calls tick(0).
 */
#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/director.h"
#include "engine/layout/layout_loader.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/skeleton_node.h"
#include "engine/widgets/text.h"
#include "shell/support/app_fixture.h"
#include "text/language_csv_reader.h"
#include "views/delete_warnning.h"
#include "views/loading.h"
#include "views/rf_layer.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace shell_test {
namespace {

// A missing label gives "<missing>", which fails the comparison with a readable value; an empty
// string stays distinct from it, as some tests expect an empty title.
std::string labelText(engine::Node* parent, const char* name) {
    auto* label = parent->childNamed<engine::Text>(name);
    return label != nullptr ? label->getString() : "<missing>";
}

std::string buttonTitle(engine::Node* parent, const char* name) {
    auto* button = parent->childNamed<engine::Button>(name);
    return button != nullptr ? button->getTitleText() : "<missing>";
}

class Dialogs : public AppTest {
  protected:
    // A dialog shown as the pages show it: centred, on the main scene at 2.
    WarnningView* show(const char* layout) {
        // A layout that gives no dialog yields null. Nothing is then added to the scene and null
        // goes back to the caller, so tests assert on the result before using it.
        WarnningView* view = WarnningView::createWarnningView(layout);
        if (view != nullptr) {
            view_helpers::placeAtWindowCentre(view);
            mainScene()->addChild(view, MainScene::kDialogZOrder);
        }
        return view;
    }
    // A page with one button over the log page; counts its clicks.
    engine::Button* pushPageWithButton() {
        auto probe = std::make_shared<PageProbe>();
        RFLayer* page = createProbePage(probe);
        auto* button = engine::Button::create();
        button->setContentSize(engine::Size{200, 100});
        // This point is midway between the two corner taps used in the last test, so a dialog
        // centred in the window lies over the button.
        button->setPosition(360, 640);
        button->addClickEventListener([this](engine::Node*) { ++pageClicks; });
        page->addChild(button);
        SceneControl::getInstance()->jumpToLayer(page);
        return button;
    }
    // gtest builds a new fixture object for each test, so the count starts at 0. The button's
    // listener writes to it through `this`.
    int pageClicks = 0;
};

TEST_F(Dialogs, EveryMessageLayoutGivesADialogWithItsDefaults) {
    const struct {
        const char* layout;
        // True for a layout with a second button, Btn_Delete. It decides the wording expected on
        // Btn_Cancel and whether Btn_Delete must exist.
        bool confirm;
    } layouts[] = {{"Public/SuccessPop.csb", false},
                   {"LOG/Warning.csb", true},
                   {"Public/LowBattery.csb", false},
                   {"Public/MemoryFull.csb", false}};
    const LanguageCsvReader* language = LanguageCsvReader::getInstance();
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        WarnningView* view = WarnningView::createWarnningView(l.layout);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getName(), "WARNNING_action");
        // Creating a dialog does not show it: the caller places it and adds it to the scene, as
        // show() does.
        EXPECT_EQ(view->getParent(), nullptr);
        // These two texts are the defaults a dialog carries until setNotice, setTitle or setInfo
        // replaces them.
        EXPECT_EQ(labelText(view, "Text_tITLE"), language->getLanguageTextByID("Warning"));
        EXPECT_EQ(labelText(view, "Text_2"), language->getLanguageTextByID("DeleteWarnning"));
        // A notice with one button acknowledges: "OK", not "Cancel".
        EXPECT_EQ(buttonTitle(view, "Btn_Cancel"),
                  language->getLanguageTextByID(l.confirm ? "Cancel" : "Btn_OK"));
        // Fails in both directions: when a confirmation lacks the button and when a notice has one
        // too many.
        EXPECT_EQ(view->getChildByName("Btn_Delete") != nullptr, l.confirm);
        if (l.confirm) {
            EXPECT_EQ(buttonTitle(view, "Btn_Delete"), language->getLanguageTextByID("Delete"));
        }
    }
    EXPECT_EQ(WarnningView::createWarnningView("Public/NoSuchDialog.csb"), nullptr);
    // A layout whose root is another class is no dialog.
    EXPECT_EQ(WarnningView::createWarnningView("LOG/DeleteWarnning.csb"), nullptr);
}

// Each notice's title says what happened, its one button says OK, and no
// title line stays blank; a success shows the check mark.
TEST_F(Dialogs, ANoticeIsTitledByWhatHappened) {
    // `info` and `title` are ids in the language table, `english` is the literal wording. Titles
    // are not one to one with messages: SetFail and ExportFailed both lead to Title_Failed.
    const struct {
        const char* layout;
        const char* info;
        const char* title;
        const char* english;
    } cases[] = {
        {"Public/LowBattery.csb", "BatteryWarnning", "Title_BatteryLow", "Battery low"},
        {"Public/MemoryFull.csb", "MemoryWarnning", "Title_MemoryFull", "Memory full"},
        {"Public/SuccessPop.csb", "SetFail", "Title_Failed", "Failed"},
        {"Public/SuccessPop.csb", "SetSuccess", "Title_Done", "Done"},
        {"Public/SuccessPop.csb", "NoData", "Title_NoData", "Nothing here yet"},
        {"Public/SuccessPop.csb", "ConnectStateNo", "Title_ConnectionLost", "Connection lost"},
        {"Public/SuccessPop.csb", "ExportFailed", "Title_Failed", "Failed"},
    };
    const LanguageCsvReader* language = LanguageCsvReader::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        WarnningView* view = WarnningView::createWarnningView(c.layout);
        ASSERT_NE(view, nullptr);
        // Just the message id is handed over; the title, the text and the button wording all have
        // to follow from it.
        view->setNotice(c.info);
        EXPECT_EQ(labelText(view, "Text_tITLE"), language->getLanguageTextByID(c.title));
        // Comparing with the table proves that the right id was used, but not what the table says.
        // The literal wording is checked as well when the language is 2, English.
        if (LanguageCsvReader::getLanguageType() == 2) {
            EXPECT_EQ(labelText(view, "Text_tITLE"), c.english);
        }
        EXPECT_EQ(labelText(view, "Text_2"), language->getLanguageTextByID(c.info));
        EXPECT_EQ(buttonTitle(view, "Btn_Cancel"), language->getLanguageTextByID("Btn_OK"));
        EXPECT_TRUE(view->getChildByName("Text_tITLE")->isVisible());
        const bool success = std::string(c.info) == "SetSuccess";
        // Board_1 is the picture that resetBoard() takes away. For SetSuccess it must be gone; for
        // NoData it must still be there, so false equals false and the check passes.
        EXPECT_EQ(view->getChildByName("Board_1") == nullptr, success) << "the check mark";
    }
    // An empty title hides its line.
    WarnningView* view = WarnningView::createWarnningView("Public/SuccessPop.csb");
    view->setTitle("");
    EXPECT_FALSE(view->getChildByName("Text_tITLE")->isVisible());
}

// Under a dialog or the busy indicator the tab bar is dimmed and a tap on a
// tab changes nothing; once it is gone, tabs work again.
TEST_F(Dialogs, TheTabBarRefusesATapUnderADialog) {
    ASSERT_TRUE(click(tab("Btn_LOG")));
    tick(0);
    // Kept to compare by identity: a tab change shows up as another layer.
    RFLayer* logPage = mainScene()->getCurrectLayer();
    // The cover stays a child of the tab bar and is switched by visibility, so this pointer serves
    // for the whole test.
    engine::Node* cover = mainScene()->getTabBar()->getChildByName("ModalCover");
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(cover->isVisible());

    WarnningView* view = show("Public/LowBattery.csb");  // sets no busy flag
    ASSERT_NE(view, nullptr);
    // The cover's state is read after a frame, here and again after the dialog closes.
    tick(0);
    EXPECT_TRUE(mainScene()->isModalShown());
    EXPECT_TRUE(cover->isVisible());
    EXPECT_FALSE(click(tab("Btn_Settings"))) << "the cover takes the tap";
    // Goes past the cover by calling the handler directly, so btnClick itself has to refuse while
    // a dialog is up.
    mainScene()->btnClick(tab("Btn_Settings"));
    EXPECT_EQ(mainScene()->getCurrectLayer(), logPage);

    ASSERT_TRUE(click(view->getChildByName("Btn_Cancel")));
    tick(0);
    EXPECT_FALSE(cover->isVisible());
    ASSERT_TRUE(click(tab("Btn_Settings")));
    EXPECT_NE(mainScene()->getCurrectLayer(), logPage);
}

TEST_F(Dialogs, AButtonCallsBackThenCloses) {
    // `answer` is what the callback receives: true for Btn_Delete, false for Btn_Cancel. The
    // single button of a notice is Btn_Cancel too, so it answers false although it reads "OK".
    const struct {
        const char* layout;
        const char* button;
        bool answer;
    } cases[] = {{"LOG/Warning.csb", "Btn_Cancel", false},
                 {"LOG/Warning.csb", "Btn_Delete", true},
                 {"Public/SuccessPop.csb", "Btn_Cancel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.button);
        WarnningView* view = show(c.layout);
        ASSERT_NE(view, nullptr);
        // A list rather than a flag, so a button that calls back twice fails as {true, true}
        // against {true}.
        std::vector<bool> answers;
        bool shownDuringCallback = false;
        view->callBack = [&](bool answer) {
            answers.push_back(answer);
            // Looks the dialog up from inside the callback, which shows that the answer arrives
            // before the dialog leaves the scene.
            shownDuringCallback = mainScene()->getChildByName("WARNNING_action") == view;
        };
        ASSERT_TRUE(click(view->getChildByName(c.button)));
        EXPECT_EQ(answers, std::vector<bool>{c.answer});
        EXPECT_TRUE(shownDuringCallback);
        // Checked before the tick: the dialog is off the scene by the time the click returns.
        EXPECT_EQ(mainScene()->getChildByName("WARNNING_action"), nullptr);
        tick(0);
    }
}

TEST_F(Dialogs, WithoutACallbackTheDialogStillCloses) {
    WarnningView* view = show("LOG/Warning.csb");
    ASSERT_NE(view, nullptr);
    // Nothing was assigned to callBack, so the button's handler meets an empty callback and has to
    // get past it to the closing step.
    ASSERT_TRUE(click(view->getChildByName("Btn_Delete")));
    EXPECT_EQ(mainScene()->getChildByName("WARNNING_action"), nullptr);
}

TEST_F(Dialogs, ACallbackMayCloseItsDialogAndOpenTheNext) {
    WarnningView* first = show("LOG/Warning.csb");
    ASSERT_NE(first, nullptr);
    // A frame drains the pool: the scene's reference is the dialog's last,
    // so only the dialog's own hold keeps it alive while its callback runs.
    tick(0);
    WarnningView* second = nullptr;
    first->callBack = [&](bool) {
        // The dialog is removed while its own button handler is still running, and the next one
        // takes the same name. When the callback returns, the first dialog goes on to close; were
        // it to remove whatever bears the name WARNNING_action, it would take the second dialog
        // down.
        mainScene()->removeChildByName("WARNNING_action");
        second = show("Public/SuccessPop.csb");
    };
    ASSERT_TRUE(click(first->getChildByName("Btn_Cancel")));
    tick(0);
    ASSERT_NE(second, nullptr);
    // The pointer is compared, not just the name, because both dialogs share the name.
    EXPECT_EQ(mainScene()->getChildByName("WARNNING_action"), second);
}

TEST_F(Dialogs, RemovingByNameClosesWithoutCallingBack) {
    WarnningView* view = show("LOG/Warning.csb");
    ASSERT_NE(view, nullptr);
    int calls = 0;
    view->callBack = [&](bool) { ++calls; };
    // Removal takes the dialog off the scene without passing through a button, and the answer
    // comes from the buttons. The frame that follows shows that no late call arrives either.
    mainScene()->removeChildByName("WARNNING_action");
    tick(0);
    EXPECT_EQ(mainScene()->getChildByName("WARNNING_action"), nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(Dialogs, TextsSetAfterCreationWinAndRelabellingLeavesThem) {
    WarnningView* view = show("Public/SuccessPop.csb");
    ASSERT_NE(view, nullptr);
    view->setTitle("");
    view->setInfo("Done: 3 records");
    view->setCancelText("OK");
    // Relabelling walks the dialog after its texts were set by hand. The empty title is part of
    // the check: it must not be taken for a missing text and filled in again.
    LanguageCsvReader::getInstance()->resetLanguage(view);
    EXPECT_EQ(labelText(view, "Text_tITLE"), "");
    EXPECT_EQ(labelText(view, "Text_2"), "Done: 3 records");
    EXPECT_EQ(buttonTitle(view, "Btn_Cancel"), "OK");
}

TEST_F(Dialogs, ResetBoardPutsTheSecondPictureInThePlaceOfTheFirst) {
    for (const char* layout : {"Public/SuccessPop.csb", "Public/MemoryFull.csb"}) {
        SCOPED_TRACE(layout);
        WarnningView* view = WarnningView::createWarnningView(layout);
        ASSERT_NE(view, nullptr);
        engine::Node* board = view->getChildByName("Board_1");
        engine::Node* replacement = view->getChildByName("btTemp");
        ASSERT_NE(board, nullptr);
        ASSERT_NE(replacement, nullptr);
        // A copy taken before resetBoard(), because Board_1 leaves the dialog there and its
        // position can no longer be read through it.
        const engine::Vec2 place = board->getPosition();
        view->resetBoard();
        EXPECT_EQ(view->getChildByName("Board_1"), nullptr);
        EXPECT_EQ(replacement->getPosition(), place);
        // Board_1 is already gone on this second call, so there is no place left to copy and
        // btTemp has to stay where it is.
        view->resetBoard();  // once is all it takes; again changes nothing
        EXPECT_EQ(replacement->getPosition(), place);
    }
}

TEST_F(Dialogs, DeleteChoiceAnswersByButton) {
    const struct {
        const char* button;
        DeleteType answer;
    } cases[] = {{"Btn_DeleteAppData", DeleteType::DeleteAppData},
                 {"Btn_DeleteAll", DeleteType::DeleteAll},
                 {"Btn_Cancel", DeleteType::Cancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        DeleteWarnning* view = DeleteWarnning::createWarnningView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getName(), "WARNNING_action");
        view->setPosition(0, 0);
        // Goes on the current page at the origin, not centred on the main scene as show() does
        // with a message dialog.
        mainScene()->getCurrectLayer()->addChild(view);
        std::vector<int> answers;
        // Stored as int so that gtest prints plain numbers when the lists differ.
        view->callBack = [&](DeleteType type) { answers.push_back(static_cast<int>(type)); };
        // The buttons are children of this board, one level further down than in a message dialog.
        engine::Node* board = view->getChildByName("Board2_2");
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(click(board->getChildByName(c.button)));
        EXPECT_EQ(answers, std::vector<int>{static_cast<int>(c.answer)});
        // Reads the view after it has left the page, so it must come before tick(0): that frame
        // drains the pool, which may hold the last reference.
        EXPECT_EQ(view->getParent(), nullptr);
        tick(0);
    }
}

TEST_F(Dialogs, DeleteChoiceTextsComeFromTheLanguageTable) {
    // Not put on a page here, so creation alone has to fill in the texts.
    DeleteWarnning* view = DeleteWarnning::createWarnningView();
    ASSERT_NE(view, nullptr);
    engine::Node* board = view->getChildByName("Board2_2");
    ASSERT_NE(board, nullptr);
    const LanguageCsvReader* language = LanguageCsvReader::getInstance();
    EXPECT_EQ(labelText(board, "Text_tITLE"), language->getLanguageTextByID("Warning"));
    EXPECT_EQ(labelText(board, "Text_2"), language->getLanguageTextByID("DeleteWarnning"));
    EXPECT_EQ(buttonTitle(board, "Btn_DeleteAppData"),
              language->getLanguageTextByID("DeleteAppData"));
    EXPECT_EQ(buttonTitle(board, "Btn_DeleteAll"), language->getLanguageTextByID("DeleteAll"));
    EXPECT_EQ(buttonTitle(board, "Btn_Cancel"), language->getLanguageTextByID("Cancel"));
}

TEST_F(Dialogs, BusyIndicatorLoopsItsAnimationAndNamesItself) {
    auto* loading = dynamic_cast<Loading*>(
        engine::LayoutLoader::getInstance()->createNode(Loading::kLayoutFile));
    ASSERT_NE(loading, nullptr);
    // Loading the layout is not enough: this separate call must come before the name and the
    // running animation are checked, and the other tests make it too.
    loading->initCsbNode();
    EXPECT_EQ(loading->getName(), "loading_action");
    auto* armature = loading->childNamed<engine::SkeletonNode>("ArmatureNode");
    ASSERT_NE(armature, nullptr);
    EXPECT_TRUE(armature->getAnimationPlayer()->isPlaying());
    EXPECT_TRUE(armature->getAnimationPlayer()->isLooping());
    EXPECT_EQ(armature->getAnimationPlayer()->getCurrentAnimationName(), "Animation1");
}

// Feedback never sits on the control it came from: shown at the window's
// centre, the busy chip moves off a tap there, and stays for one elsewhere.
TEST_F(Dialogs, TheBusyIndicatorKeepsClearOfTheControlJustTapped) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre{window.width / 2, window.height / 2};
    // What counts is nearness to the chip's place, not height alone: a tap 100 above the centre
    // moves it, while one at the centre's height near the left edge does not. The tap 60 below the
    // top edge is far enough away to leave the chip at the centre.
    const struct {
        engine::Vec2 tap;
        bool moves;
    } cases[] = {
        {centre, true},
        {{centre.x, centre.y + 100}, true},
        {{centre.x, 140}, true},  // low: it goes over the tapped place
        {{centre.x, window.height - 60}, false},
        {{40, centre.y}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tap.x << ", " << c.tap.y);
        // The tap has to come before the chip is made, since the chip is placed with regard to it.
        // The position is read straight after addChild with no frame between, so the move may not
        // wait for one.
        engine::TouchDispatcher::getInstance()->tapAt(c.tap);
        auto* loading = dynamic_cast<Loading*>(
            engine::LayoutLoader::getInstance()->createNode(Loading::kLayoutFile));
        ASSERT_NE(loading, nullptr);
        loading->initCsbNode();
        view_helpers::placeAtWindowCentre(loading);
        mainScene()->addChild(loading, MainScene::kDialogZOrder);
        const engine::Vec2 at = loading->getPosition();
        if (c.moves) {
            // The distance is absolute, so the chip may go above or below the tap, as long as half
            // its height plus the clearance fits between. The next two checks keep the whole chip
            // between kLowest and the window's top edge.
            EXPECT_GE(std::fabs(at.y - c.tap.y), Loading::kChipHalfHeight + Loading::kClearance);
            EXPECT_GE(at.y - Loading::kChipHalfHeight, Loading::kLowest);
            EXPECT_LE(at.y + Loading::kChipHalfHeight, window.height);
        } else {
            // An exact comparison is fine here: an unmoved chip keeps the very value computed for
            // the centre.
            EXPECT_EQ(at.y, centre.y);
        }
        // Moved or not, the chip stays on the vertical centre line.
        EXPECT_EQ(at.x, centre.x);
        // Taken away so that the next round's chip is alone on the scene.
        loading->removeFromParent();
    }
}

TEST_F(Dialogs, NothingBelowADialogOrTheBusyIndicatorIsTouched) {
    engine::Button* pageButton = pushPageWithButton();
    ASSERT_TRUE(click(pageButton));  // reachable with nothing over it
    ASSERT_EQ(pageClicks, 1);

    const struct {
        const char* what;
        // A function rather than a node, so a cover is built when its round begins and two are not
        // open at once.
        std::function<engine::Node*()> open;
    } covers[] = {
        {"message dialog", [&] { return show("Public/SuccessPop.csb"); }},
        {"confirmation", [&] { return show("LOG/Warning.csb"); }},
        {"busy indicator",
         [&]() -> engine::Node* {
             auto* loading = dynamic_cast<Loading*>(
                 engine::LayoutLoader::getInstance()->createNode(Loading::kLayoutFile));
             loading->initCsbNode();
             view_helpers::placeAtWindowCentre(loading);
             mainScene()->addChild(loading, MainScene::kDialogZOrder);
             return loading;
         }},
        {"delete choice",
         [&]() -> engine::Node* {
             DeleteWarnning* view = DeleteWarnning::createWarnningView();
             view->setPosition(0, 0);
             // The delete choice becomes a child of the pushed page, next to the button, so it has
             // to hold back touches from a sibling and not just from a lower layer.
             mainScene()->getCurrectLayer()->addChild(view);
             return view;
         }},
    };
    for (const auto& cover : covers) {
        SCOPED_TRACE(cover.what);
        engine::Node* shown = cover.open();
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(click(pageButton));
        // Corners of the window too.
        engine::TouchDispatcher::getInstance()->tapAt(engine::Vec2{5, 5});
        engine::TouchDispatcher::getInstance()->tapAt(engine::Vec2{715, 1275});
        // Still 1 from the click before the loop: neither the refused click nor the corner taps
        // have added to it.
        EXPECT_EQ(pageClicks, 1);
        shown->removeFromParent();
        tick(0);
        // The button must work again once the cover is gone, or a cover that blocks for good would
        // pass. This click raises the count to 2, so it is set back to 1 for the next round's
        // check.
        EXPECT_TRUE(click(pageButton));
        pageClicks = 1;
    }
}

}  // namespace
}  // namespace shell_test
