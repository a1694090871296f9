/*
 * Types into edit boxes and checks both their text and the exact order of the delegate calls. The
 * fixture gives its boxes one shared recorder, which turns each callback into a string, so a
 * single list shows how the events of two boxes interleave. The strings don't say which box sent
 * them; the tests tell that from the order and from `getEditingBox`.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/touch.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/image_view.h"
#include "support/scene_fixture.h"

namespace {

using engine::EditBox;
using engine::Size;
using engine::Vec2;

class Recorder : public engine::EditBoxDelegate {
  public:
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        events.push_back("changed " + text);
    }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
    std::vector<std::string> events;
};

class EditBoxTest : public engine_ui_test::SceneTest {
  protected:
    EditBox* addBox(const Vec2& position) {
        EditBox* box =
            EditBox::create(Size{300, 60}, engine::ImageView::create("button.png", true));
        box->setPosition(position);
        box->setDelegate(&recorder_);
        scene_->addChild(box);
        return box;
    }
    Recorder recorder_;
};

TEST_F(EditBoxTest, TypingRespectsTheMaximumLengthInCharacters) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes, one character
    EditBox* box = addBox(Vec2{360, 640});
    EXPECT_EQ(box->getBackground()->getContentSize(), (Size{300, 60}));
    // The limit counts characters: "xb", the euro sign and "d" are four characters but six bytes.
    box->setMaxLength(4);
    box->setText("x");
    EXPECT_TRUE(recorder_.events.empty()) << "text set by code is not news";
    box->typeText("b" + euro + "d" + euro);  // the last one does not fit
    EXPECT_EQ(box->getText(), "xb" + euro + "d");
    box->typeText("zz");  // full: nothing changes
    box->deleteBackward();
    box->deleteBackward();  // the whole character goes
    EXPECT_EQ(box->getText(), "xb");
    box->pressReturn();
    EXPECT_FALSE(box->isEditing());
    // One `typeText` call reports one change however many characters it adds, the call on the full
    // box reports none, and "end" comes before "return". The leading "begin" shows that typing
    // starts the editing without a touch.
    const std::vector<std::string> expected = {
        "begin", "changed xb" + euro + "d", "changed xb" + euro, "changed xb", "end", "return"};
    EXPECT_EQ(recorder_.events, expected);
}

TEST_F(EditBoxTest, OneBoxEditsAtATime) {
    // The boxes are 60 high and placed 600 apart, so they don't overlap and the click lands on the
    // first.
    EditBox* first = addBox(Vec2{360, 300});
    EditBox* second = addBox(Vec2{360, 900});
    EXPECT_TRUE(engine::TouchDispatcher::getInstance()->clickWidget(first));
    EXPECT_EQ(EditBox::getEditingBox(), first);
    // Typing into the second box takes over the editing: the first gets its "end" before the
    // second gets its "begin".
    second->typeText("7");
    EXPECT_EQ(EditBox::getEditingBox(), second);
    EXPECT_EQ(recorder_.events, (std::vector<std::string>{"begin", "end", "begin", "changed 7"}));
    // Leaving the scene ends editing; typing keys then goes nowhere.
    second->removeFromParent();
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
    EXPECT_EQ(recorder_.events.back(), "end");
}

}  // namespace
