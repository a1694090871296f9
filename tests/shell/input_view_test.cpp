/*
 * Drives the number entry page through its edit box and send button, checking which texts can be
 * sent, how long ones are cut and what reaches the callback. Each test loads a page and pushes it
 * over the current one, then types into the box; the page is the box's delegate, so the button's
 * state follows the text. The callback is a static member of the page class, so the fixture must
 * set it before each test and clear it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/ref.h"
#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "shell/support/app_fixture.h"
#include "views/input_view.h"
#include "views/top_back.h"

namespace shell_test {
namespace {

class NumberEntry : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        view = loadLayoutRoot<InputView>(InputView::kLayoutFile);
        ASSERT_NE(view, nullptr);
        SceneControl::getInstance()->jumpToLayer(view);
        box = view->getEditBox();
        ASSERT_NE(box, nullptr);
        send = view->childNamed<engine::Button>("btnSend");
        ASSERT_NE(send, nullptr);
        InputView::_txtBack = [this](std::string text) { sent.push_back(std::move(text)); };
    }
    // The callback captures this fixture and, being static, would outlive it, so it is emptied
    // before the fixture object goes.
    void TearDown() override {
        InputView::_txtBack = {};
        AppTest::TearDown();
    }
    // Types `text` into an emptied box, as the keyboard does.
    void enter(const std::string& text) {
        // Typing a digit first makes the loop below delete at least one character. Even an empty
        // `text` is then reached by an edit and not just by the box's starting state.
        box->typeText("9");
        while (!box->getText().empty()) {
            box->deleteBackward();
        }
        box->typeText(text);
    }
    // Not the negation of sendOff(): a button that is enabled but dimmed, or bright but disabled,
    // satisfies neither, so a half-updated state fails whichever is expected.
    bool sendUsable() const { return send->isEnabled() && send->isBright(); }
    bool sendOff() const { return !send->isEnabled() && !send->isBright(); }

    InputView* view = nullptr;
    engine::EditBox* box = nullptr;
    engine::Button* send = nullptr;
    std::vector<std::string> sent;
};

TEST_F(NumberEntry, TheFieldBecomesANumericEditBox) {
    engine::Node* inputNode = view->getChildByName("inputNode");
    ASSERT_NE(inputNode, nullptr);
    EXPECT_EQ(inputNode->getChildByName("input"), nullptr);  // the field is gone
    EXPECT_EQ(box->getParent(), inputNode);
    EXPECT_EQ(box->getLocalZOrder(), 2);
    EXPECT_EQ(box->getDelegate(), view);
    EXPECT_EQ(box->getMaxLength(), 16);
    EXPECT_EQ(box->getInputMode(), engine::EditBox::InputMode::Numeric);
    EXPECT_EQ(box->getReturnType(), engine::EditBox::ReturnType::Done);
    EXPECT_EQ(box->getCapitalisation(), engine::EditBox::Capitalisation::InitialCapsWord);
    ASSERT_NE(box->getBackground(), nullptr);
    EXPECT_EQ(box->getBackground()->getImage(), "button.png");
    EXPECT_TRUE(box->getBackground()->isNineSlice());
}

// The value counts, not the length: "007" reads as 7 and sixteen characters ending in 255 still
// pass, while sixteen nines are out of range. Only digits are accepted, so "1e2" is refused
// although it could be read as 100.
TEST_F(NumberEntry, SendIsUsableExactlyForThreeTo255) {
    const struct {
        const char* text;
        bool usable;
    } cases[] = {
        {"3", true},
        {"255", true},
        {"007", true},
        {"60", true},
        {"2", false},
        {"256", false},
        {"", false},
        {"0", false},
        {"12a", false},
        {" 5", false},
        {"-5", false},
        {"1e2", false},
        {"0000000000000255", true},
        {"9999999999999999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        enter(c.text);
        EXPECT_EQ(box->getText(), c.text);
        EXPECT_TRUE(c.usable ? sendUsable() : sendOff());
        // Emptied for each case so the comparison below sees this click alone. The text must
        // arrive as typed, "007" and not "7", and a refused text must add nothing.
        sent.clear();
        click(send);
        EXPECT_EQ(sent, c.usable ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    }
}

TEST_F(NumberEntry, PastedTwentyDigitsKeepTheFirstSixteen) {
    enter("12345678901234567890");
    EXPECT_EQ(box->getText(), "1234567890123456");
    EXPECT_TRUE(sendOff());
}

TEST_F(NumberEntry, ALongerTextFromTheDelegateIsCutToSixteenBytes) {
    // Told of a text past the limit (a box without one), the page cuts it,
    // and never inside a character.
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {
        {"12345678901234567", "1234567890123456"},
        {"123456789012345\xC3\xA9", "123456789012345"},  // é would straddle byte 16
        {"12345678901234\xC3\xA9", "12345678901234\xC3\xA9"},
    };
    // The third text is 14 digits and a two-byte character, exactly 16 bytes, so it is kept whole.
    // Send stays off for it because of the non-digit, and for the other two because the numbers
    // left are far above 255.
    for (const auto& c : cases) {
        box->setText(c.text);
        view->editBoxTextChanged(box, c.text);
        EXPECT_EQ(box->getText(), c.kept);
        EXPECT_TRUE(sendOff());
    }
}

TEST_F(NumberEntry, SettersFillThePage) {
    view->setTitle("Auto power-off");
    view->setIntroduce("Enter the time");
    view->setDefaulTxt("120");
    view->setInputMaxLen(3);
    auto* top = view->childNamed<TopBack>("Top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->childNamed<engine::Text>("Title")->getString(), "Auto power-off");
    auto* intro = view->getChildByName("inputNode")->childNamed<engine::Text>("title");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getString(), "Enter the time");
    EXPECT_EQ(box->getText(), "120");
    // The limit is now 3 instead of 16, so the last two digits are dropped and the remaining 123
    // lies within 3 to 255.
    enter("12345");
    EXPECT_EQ(box->getText(), "123");
    EXPECT_TRUE(sendUsable());
}

TEST_F(NumberEntry, SendingLeavesThePageOpenAndBackClosesIt) {
    enter("42");
    ASSERT_TRUE(click(send));
    EXPECT_EQ(sent, std::vector<std::string>{"42"});
    EXPECT_EQ(mainScene()->getCurrectLayer(), view);
    // The callback stays for the next page too.
    ASSERT_TRUE(InputView::_txtBack);

    engine::Node* back = view->getChildByName("Top")->getChildByName("Btn_Back");
    ASSERT_TRUE(click(back));
    tick(0);
    EXPECT_EQ(mainScene()->getPageStack().size(), 1U);
    EXPECT_TRUE(InputView::_txtBack);
}

TEST_F(NumberEntry, NoCallbackNoSend) {
    // Calling an empty std::function throws std::bad_function_call, so the page has to test the
    // callback before using it.
    InputView::_txtBack = {};
    enter("42");
    EXPECT_TRUE(click(send));  // clicks, tells no one
}

}  // namespace
}  // namespace shell_test
