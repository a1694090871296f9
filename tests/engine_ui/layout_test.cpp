/*
 * Builds node trees from layout files and JSON text and checks their structure, properties, click
 * callbacks and layout rules. The fixture registers readers with the shared loader, which calls
 * them to make the custom classes; those classes and the readers count or note what is asked of
 * them, so a test can see how a tree came about as well as what it holds. Layout rules are checked
 * both by calling `doLayout` directly and through the pass that runs with `tick`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/skeleton_node.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "support/scene_fixture.h"

namespace {

using engine::Button;
using engine::LayoutLoader;
using engine::Node;
using engine::Size;
using engine::Vec2;

// A page that answers click-callback look-ups and notes what it is asked.
class TestPage : public engine::Layer {
  public:
    bool answersCallbackLookup() const override { return true; }
    // Notes the name before deciding, so `asked` also holds names that get no callback. The
    // returned callback captures `this`, so the page must still be alive when a button is clicked.
    ClickCallback onLocateClickCallback(const std::string& name) override {
        asked.push_back(name);
        if (name == "onOk") {
            return [this](Node* sender) { clicks.push_back(sender->getName()); };
        }
        return nullptr;
    }
    std::vector<std::string> asked;
    std::vector<std::string> clicks;
};

// Root class for the nested row file; its own counter shows that a click reached the row and not
// the page around it.
class TestRow : public Node {
  public:
    bool answersCallbackLookup() const override { return true; }
    ClickCallback onLocateClickCallback(const std::string& name) override {
        if (name == "onBtn") {
            return [this](Node*) { ++clicks; };
        }
        return nullptr;
    }
    int clicks = 0;
};

// Stands for a node that can't be set up. The count is static because the instance is gone by the
// time a test looks; it also outlives the test, so whoever compares it must reset it first.
class FailingNode : public Node {
  public:
    ~FailingNode() override { ++destroyed; }
    bool init() override { return false; }
    static inline int destroyed = 0;
};

template <class T>
class Reader : public engine::NodeReader {
  public:
    Node* createNode() override {
        // Counted before the node is made, so an attempt whose `init` fails counts as well.
        ++made;
        return engine::createAutoreleased<T>();
    }
    int made = 0;
};

class LayoutTest : public engine_ui_test::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string data = VANTREL_SOURCE_DIR "/tests/engine_ui/data/";
        const auto& paths = files->getSearchPaths();
        // The file utilities are a singleton that outlives the fixture, so without this check each
        // test would add the same path once more.
        if (std::find(paths.begin(), paths.end(), data) == paths.end()) {
            files->addSearchPath(data);
        }
        loader()->registerReader("TestPageReader", &pageReader_);
        loader()->registerReader("TestRowReader", &rowReader_);
        loader()->registerReader("FailingReader", &failingReader_);
    }
    // The loader is shared and was given the addresses of this fixture's members. They are
    // replaced with null here, before the readers are destroyed, so that a later test can't reach
    // them through the loader.
    void TearDown() override {
        for (const char* name : {"TestPageReader", "TestRowReader", "FailingReader"}) {
            loader()->registerReader(name, nullptr);
        }
        SceneTest::TearDown();
    }
    static LayoutLoader* loader() { return LayoutLoader::getInstance(); }
    // Keeps the order of `getChildren`, so comparing the result checks the sorting as well as the
    // names.
    static std::vector<std::string> childNames(const Node* node) {
        std::vector<std::string> names;
        for (const Node* child : node->getChildren()) {
            names.push_back(child->getName());
        }
        return names;
    }
    template <class T>
    static T* child(const Node* parent, const char* name) {
        return parent->childNamed<T>(name);
    }

    Reader<TestPage> pageReader_;
    Reader<TestRow> rowReader_;
    Reader<FailingNode> failingReader_;
};

TEST_F(LayoutTest, BuildsTheTreeWithNestedFileAndCustomClasses) {
    auto* page = dynamic_cast<TestPage*>(loader()->createNode("UiTest/Page.csb"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getName(), "Page");
    // Children sorted by z-order; the unknown class and the failing reader
    // are left out with their subtrees.
    EXPECT_EQ(childNames(page),
              (std::vector<std::string>{"Btn_Ok", "Btn_Other", "Row_A", "List", "Bar",
                                        "ArmatureNode", "input", "Title"}));
    // The failing reader was really called; its node is missing from the list above because `init`
    // failed, not because the reader was passed over.
    EXPECT_EQ(failingReader_.made, 1);

    auto* title = child<engine::Text>(page, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isTextLabel());
    EXPECT_EQ(title->getString(), "Hello");
    EXPECT_EQ(title->getFontName(), "body.ttf");
    EXPECT_FLOAT_EQ(title->getFontSize(), 30);
    EXPECT_EQ(title->getColor(), (engine::Color4B{10, 20, 30, 255}));
    EXPECT_EQ(title->getPosition(), (Vec2{360, 1200}));
    EXPECT_EQ(title->getLocalZOrder(), 2);

    auto* ok = child<Button>(page, "Btn_Ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getNormalImage(), "ok.png");
    EXPECT_EQ(ok->getPressedImage(), "ok_down.png");
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_EQ(ok->getContentSize(), (Size{200, 80}));
    EXPECT_FALSE(child<Button>(page, "Btn_Other")->isBright());

    // The nested file's root, with the properties written where it is used.
    auto* row = child<TestRow>(page, "Row_A");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getTag(), 7);
    EXPECT_EQ(childNames(row), (std::vector<std::string>{"Btn", "Label"}));
    EXPECT_EQ(row->getContentSize(), (Size{720, 100})) << "its layout rule stretched it";
    EXPECT_EQ(row->getPosition(), (Vec2{360, 640}));

    auto* list = child<engine::ScrollView>(page, "List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getInnerContainerSize(), (Size{720, 900}));
    EXPECT_TRUE(list->isBounceEnabled());
    auto* icon = list->childNamed<engine::ImageView>("Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getImage(), "icon.png");
    EXPECT_TRUE(icon->isNineSlice());

    EXPECT_FLOAT_EQ(child<engine::LoadingBar>(page, "Bar")->getPercent(), 100);
    auto* input = child<engine::TextField>(page, "input");
    EXPECT_EQ(input->getPlaceHolder(), "type here");
    EXPECT_EQ(input->getMaxLength(), 3);

    engine::AnimationPlayer* player =
        child<engine::SkeletonNode>(page, "ArmatureNode")->getAnimationPlayer();
    // The unknown name is tried first, while nothing plays, so `isPlaying` shows that a failed
    // `play` starts nothing.
    EXPECT_FALSE(player->play("Missing"));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->play("Animation1", -1, -1));
    EXPECT_EQ(player->getCurrentAnimationName(), "Animation1");
    EXPECT_TRUE(player->isLooping());
}

// Each widget's callback name goes to the root of the file that names it:
// the page for its own buttons, the row for the button inside the row file.
TEST_F(LayoutTest, BindsClickCallbacksThroughTheDeclaringFilesRoot) {
    auto* page = dynamic_cast<TestPage*>(loader()->createNode("UiTest/Page.csb"));
    ASSERT_NE(page, nullptr);
    scene_->addChild(page);
    // Names are looked up while the tree is built, before any click. The row's "onBtn" is not in
    // the list, since the page is never asked for it.
    EXPECT_EQ(page->asked, (std::vector<std::string>{"onOk", "unknownName"}));

    engine::TouchDispatcher* touches = engine::TouchDispatcher::getInstance();
    EXPECT_TRUE(touches->clickWidget(child<Button>(page, "Btn_Ok")));
    // The click is taken although no callback runs, so `clicks` below holds just the other button.
    EXPECT_TRUE(touches->clickWidget(child<Button>(page, "Btn_Other")));
    EXPECT_EQ(page->clicks, (std::vector<std::string>{"Btn_Ok"}));

    auto* row = child<TestRow>(page, "Row_A");
    EXPECT_TRUE(touches->clickWidget(child<Button>(row, "Btn")));
    EXPECT_EQ(row->clicks, 1);
}

TEST_F(LayoutTest, ReaderWhoseInitFailsGivesNothing) {
    // The count is static and may hold instances from earlier tests in the same process.
    FailingNode::destroyed = 0;
    EXPECT_EQ(loader()->createNode("UiTest/FailingRoot.csb"), nullptr);
    EXPECT_EQ(failingReader_.made, 1);
    EXPECT_EQ(FailingNode::destroyed, 1) << "the failed instance is destroyed at once";
}

TEST_F(LayoutTest, UnreadableLayoutsGiveNothing) {
    for (const char* file : {"UiTest/Missing.csb", "UiTest/Broken.csb", "UiTest/Array.csb", ""}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(loader()->createNode(file), nullptr);
    }
    // Covers empty and cut-off text, valid JSON that is not an object, an unknown class, and a
    // reference to a file that can't be loaded.
    for (const char* text : {"", "{", "null", "42", "[]", "{\"class\": \"NoSuchClass\"}",
                             "{\"file\": \"UiTest/Missing.csb\"}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(loader()->createNodeFromText(text), nullptr);
    }
    // Values of the wrong type are ignored, not fatal.
    Node* node = loader()->createNodeFromText(
        R"({"name": 5, "tag": "x", "position": [1], "size": [1, "a"], "color": [300, -4, 9],
            "children": {"class": "Node"}, "layout": [1]})");
    ASSERT_NE(node, nullptr);
    // A number is no name and a string is no tag, so both keep their defaults, "" and -1.
    EXPECT_EQ(node->getName(), "");
    EXPECT_EQ(node->getTag(), -1);
    // Colour parts are clamped to 0..255: 300 becomes 255, -4 becomes 0, 9 stays, and the alpha
    // that was not given is 255.
    EXPECT_EQ(node->getColor(), (engine::Color4B{255, 0, 9, 255}));
    // `children` must be an array; the single object given here is not taken as a child.
    EXPECT_EQ(node->getChildrenCount(), 0u);
}

TEST_F(LayoutTest, FileThatIncludesItselfStopsAtTheDepthLimit) {
    Node* node = loader()->createNode("UiTest/Loop.csb");
    ASSERT_NE(node, nullptr);
    int depth = 0;
    // Walks down while there is exactly one child and counts the steps, not the nodes. The
    // outermost file is therefore not counted: a limit of 3 would give a chain of four nodes.
    for (; node->getChildrenCount() == 1; node = node->getChildren().front()) {
        ++depth;
    }
    EXPECT_EQ(depth, LayoutLoader::kMaxFileDepth);
}

// The parameter is the frame height in pixels; the width stays at 1080.
class LayoutRulesTest : public LayoutTest, public ::testing::WithParamInterface<float> {};

// The same page on a 16:9 and a 19.5:9 screen: pinned edges keep their
// margins, stretches and percentages follow the page; unruled nodes stay.
TEST_P(LayoutRulesTest, PinsStretchesAndPercentagesFollowTheWindowHeight) {
    const float frameHeight = GetParam();
    engine::Director::getInstance()->setFrameSize(Size{1080, frameHeight});
    // Read after `setFrameSize`, because the window size depends on the frame. The expectations
    // are written in terms of `h`, so the same lines serve both heights.
    const float h = engine::Director::getInstance()->getWinSize().height;
    Node* page = loader()->createNode("UiTest/Rules.csb");
    ASSERT_NE(page, nullptr);
    // The page is in no scene here, so the test gives it the window size itself and applies the
    // rules directly instead of waiting for a tick.
    page->setContentSize(engine::Director::getInstance()->getWinSize());
    LayoutLoader::doLayout(page);

    EXPECT_EQ(page->getChildByName("Top")->getPosition(), (Vec2{360, h - 60}));
    EXPECT_EQ(page->getChildByName("Bottom")->getPosition(), (Vec2{0, 0}));
    Node* middle = page->getChildByName("Middle");
    EXPECT_EQ(middle->getPosition(), (Vec2{100, 132}));
    // The position stays and the height takes up the whole change: with h = 1560 it is 1560 - 262
    // = 1298.
    EXPECT_EQ(middle->getContentSize(), (Size{600, h - 262}));
    Node* half = page->getChildByName("Half");
    EXPECT_EQ(half->getContentSize(), (Size{360, h / 4}));
    EXPECT_EQ(half->getPosition(), (Vec2{540, h - 10}));
    EXPECT_EQ(page->getChildByName("Free")->getPosition(), (Vec2{100, 700}));
}

INSTANTIATE_TEST_SUITE_P(WindowHeights, LayoutRulesTest, ::testing::Values(1920.0f, 2340.0f));

// After every tick the rules of nodes whose parent changed size are applied
// again; a node that code has moved is left alone while its parent keeps
// its size.
TEST_F(LayoutTest, LayoutPassFollowsParentsThatChangeSize) {
    Node* page = loader()->createNode("UiTest/Rules.csb");
    ASSERT_NE(page, nullptr);
    scene_->addChild(page);
    Node* top = page->getChildByName("Top");
    // A place the rule would not choose, so the checks can tell a node left alone from one laid
    // out again.
    top->setPosition(Vec2{360, -360});
    // A frame of zero length runs the layout pass without moving time on.
    tick(0);
    EXPECT_EQ(top->getPosition(), (Vec2{360, -360}));

    page->setContentSize(Size{720, 1560});
    tick(0);
    // The new parent size brings the rule back over the position set by hand: 1560 - 60 = 1500.
    EXPECT_EQ(top->getPosition(), (Vec2{360, 1500}));
    EXPECT_EQ(page->getChildByName("Middle")->getContentSize(), (Size{600, 1560 - 262}));
}

}  // namespace
