/*
 * These tests load row and header widgets from layout text or from the app's own layout files, put
 * them on a probe page and click their buttons. The layout names a class and callback names. The
 * loader builds the node from them, and a click then runs whatever function the node stores at
 * that moment. Tests that click must first call showOnPage, which makes the node's page the
 * current one. Tests that loop go back and tick at the end of each pass, so every row starts over
 * the log page.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/layout/layout_loader.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "pages/memory/memory_top.h"
#include "shell/support/app_fixture.h"
#include "views/items_node.h"
#include "views/row_items.h"
#include "views/top_back.h"

namespace shell_test {
namespace {

// A row of `cls`: the button "Btn" bound to "onBtn", a button bound to
// another name, two labels left of the origin and one right of it.
std::string rowText(const std::string& cls) {
    // The order of the children matters. "Right" is the first Text and "NotALabel" the first child
    // with a negative x, so a search that tested only the type or only the position would stop at
    // the wrong node. The labels carry no text, so one that was not filled reads as "".
    return R"({"class": ")" + cls + R"(", "name": "Row", "children": [
        {"class": "Button", "name": "Btn", "size": [720, 100], "callback": "onBtn"},
        {"class": "Button", "name": "Other", "position": [300, 0], "size": [96, 96],
         "callback": "onSomethingElse"},
        {"class": "Text", "name": "Right", "position": [200, 0]},
        {"class": "Node", "name": "NotALabel", "position": [-300, 0]},
        {"class": "Text", "name": "Caption", "position": [-300, 0]},
        {"class": "Text", "name": "Second", "position": [-100, 0]}]})";
}

// The lookup result is used unchecked, so the name must belong to a Text inside the row.
std::string labelText(engine::Node* row, const char* name) {
    return row->childNamed<engine::Text>(name)->getString();
}

class Widgets : public AppTest {
  protected:
    // A fresh page over the log page holding `node` at the window's centre.
    RFLayer* showOnPage(engine::Node* node) {
        RFLayer* page = createProbePage(probe);
        node->setPosition(360, 640);
        page->addChild(node);
        SceneControl::getInstance()->jumpToLayer(page);
        return page;
    }
    ItemsNode* loadRow(const std::string& cls) {
        // The cast gives null when the class built is not an ItemsNode, so callers assert on the
        // result before using it.
        return dynamic_cast<ItemsNode*>(
            engine::LayoutLoader::getInstance()->createNodeFromText(rowText(cls)));
    }
    // The fixture keeps its own share of the probe, so a test can still read the destroyed flag
    // after the page is gone.
    std::shared_ptr<PageProbe> probe = std::make_shared<PageProbe>();
};

TEST_F(Widgets, RowsForwardTheirButtonClicksToTheStoredFunction) {
    for (const char* cls : {"TurnBtn", "EnableBtn", "SelectBtn", "InfoItem"}) {
        SCOPED_TRACE(cls);
        ItemsNode* row = loadRow(cls);
        ASSERT_NE(row, nullptr);
        showOnPage(row);
        // A click returns true even while no function is stored, so its result tells that the
        // button took the click, not that anything ran.
        engine::Node* button = row->getChildByName("Btn");

        // Never set: the click does nothing.
        EXPECT_TRUE(click(button));

        std::vector<std::string> calls;
        row->setBtnBack(
            [&](engine::Node* sender) { calls.push_back("first:" + sender->getName()); });
        ASSERT_TRUE(click(button));
        // Replaced: the click uses what is stored at that moment.
        row->setBtnBack(
            [&](engine::Node* sender) { calls.push_back("second:" + sender->getName()); });
        ASSERT_TRUE(click(button));
        EXPECT_EQ(calls, (std::vector<std::string>{"first:Btn", "second:Btn"}));
        // The stored function is still there after the click, so a click does not use it up.
        ASSERT_TRUE(row->getBtnBack());

        // A button bound to another name does nothing.
        calls.clear();
        click(row->getChildByName("Other"));
        EXPECT_TRUE(calls.empty());
        // The row is still the last child of the current layer, so the click on the other button
        // did not change the page either.
        EXPECT_EQ(mainScene()->getCurrectLayer()->getChildren().back(), row);
        SceneControl::getInstance()->jumpBack();
        tick(0);
    }
}

TEST_F(Widgets, OnlyEnableBtnBindsOtherNamesAndItsHandlerDoesNothing) {
    // Both rows are asked directly for the handler of a name, without a click. For a name it does
    // not know, InfoItem gives an empty function, while EnableBtn gives one that can be called but
    // does not lead to the function set with setBtnBack.
    ItemsNode* plain = loadRow("InfoItem");
    ItemsNode* enable = loadRow("EnableBtn");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(enable, nullptr);
    EXPECT_FALSE(plain->onLocateClickCallback("onSomethingElse"));
    const auto handler = enable->onLocateClickCallback("onSomethingElse");
    ASSERT_TRUE(handler);
    int calls = 0;
    enable->setBtnBack([&](engine::Node*) { ++calls; });
    handler(enable);
    EXPECT_EQ(calls, 0);
}

TEST_F(Widgets, RowSetUpLetsTouchesOnBtnThrough) {
    const struct {
        const char* cls;
        bool passesThrough;
    } cases[] = {{"TurnBtn", true}, {"EnableBtn", true}, {"SelectBtn", true}, {"InfoItem", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        ItemsNode* row = loadRow(c.cls);
        ASSERT_NE(row, nullptr);
        auto* button = row->childNamed<engine::Button>("Btn");
        // The button starts out swallowing touches, so a change seen further down can only come
        // from initCsbNode.
        ASSERT_TRUE(button->isSwallowTouches());
        // The loader does not run it; the page does.
        if (auto* turn = dynamic_cast<TurnBtn*>(row))
            turn->initCsbNode();
        // The set-up is called through the concrete type, so a new row class needs its own cast
        // here as well as an entry in the table.
        if (auto* enable = dynamic_cast<EnableBtn*>(row))
            enable->initCsbNode();
        if (auto* select = dynamic_cast<SelectBtn*>(row))
            select->initCsbNode();
        if (auto* info = dynamic_cast<InfoItem*>(row))
            info->initCsbNode();
        // For TurnBtn passesThrough is true, so swallowing must now be false; for InfoItem it is
        // false, so the button must still swallow touches after the set-up.
        EXPECT_EQ(button->isSwallowTouches(), !c.passesThrough);
    }
}

TEST_F(Widgets, SetLeftTextFillsTheFirstLabelLeftOfTheOrigin) {
    ItemsNode* row = loadRow("InfoItem");
    ASSERT_NE(row, nullptr);
    // Only "Caption" may change: a label needs both the Text type and a negative x, and the fill
    // stops after one match, which leaves "Second" at -100 empty.
    row->setLeftText("Battery");
    EXPECT_EQ(labelText(row, "Caption"), "Battery");
    EXPECT_EQ(labelText(row, "Second"), "");
    EXPECT_EQ(labelText(row, "Right"), "");

    // An x of exactly 0 does not count as left. With no label that fits, the call drops the text
    // and changes nothing.
    auto* noLeft = dynamic_cast<ItemsNode*>(engine::LayoutLoader::getInstance()->createNodeFromText(
        R"({"class": "InfoItem", "children": [
            {"class": "Text", "name": "AtOrigin", "position": [0, 0]},
            {"class": "Text", "name": "Right", "position": [10, 0]}]})"));
    ASSERT_NE(noLeft, nullptr);
    noLeft->setLeftText("Battery");
    EXPECT_EQ(labelText(noLeft, "AtOrigin"), "");
    EXPECT_EQ(labelText(noLeft, "Right"), "");
}

TEST_F(Widgets, TheAppRowFilesCarryTheirNodes) {
    const struct {
        const char* file;
        bool toggle;
    } files[] = {{"Public/InfoItem.csb", false},
                 {"Public/TurnBtn.csb", false},
                 {"Public/EnableBtn.csb", true}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        auto* row =
            dynamic_cast<ItemsNode*>(engine::LayoutLoader::getInstance()->createNode(f.file));
        ASSERT_NE(row, nullptr);
        // The nodes are found by name and type, so renaming one in the layout file fails here.
        ASSERT_NE(row->childNamed<engine::Button>("Btn"), nullptr);
        ASSERT_NE(row->childNamed<engine::Text>("text"), nullptr);
        // This also checks the position in the file: "Caption" receives the text only if it is the
        // label that setLeftText picks, left of the origin.
        row->setLeftText("Caption text");
        EXPECT_EQ(labelText(row, "Caption"), "Caption text");
        // The clicks reach the row's function.
        showOnPage(row);
        int calls = 0;
        row->setBtnBack([&](engine::Node*) { ++calls; });
        ASSERT_TRUE(click(row->getChildByName("Btn")));
        EXPECT_EQ(calls, 1);
        SceneControl::getInstance()->jumpBack();
        tick(0);
    }
}

TEST_F(Widgets, HeaderCallsBackBeforeGoingBack) {
    auto* top = loadLayoutRoot<TopBack>("Public/TopBack.csb");
    ASSERT_NE(top, nullptr);
    RFLayer* page = showOnPage(top);
    // The log page lies below this one, so going back has somewhere to go and leaves one page on
    // the stack.
    ASSERT_EQ(mainScene()->getPageStack().size(), 2U);
    top->setTitle("Language");
    EXPECT_EQ(labelText(top, "Title"), "Language");

    std::vector<std::string> order;
    // The callback and the line after the click write to the same list, so the order of the
    // entries is the order of events.
    top->setBtnBack([&](engine::Node* sender) {
        order.push_back("btnBack from " + sender->getName());
        // The page is still the current one while its header calls back.
        if (SceneControl::getInstance()->getCurrectLayer() == page) {
            order.push_back("page still shown");
        }
    });
    ASSERT_TRUE(click(top->getChildByName("Btn_Back")));
    // This runs once click has returned, so a stack of one page means the page was popped during
    // the click itself.
    order.push_back(mainScene()->getPageStack().size() == 1 ? "went back" : "stayed");
    EXPECT_EQ(order,
              (std::vector<std::string>{"btnBack from Btn_Back", "page still shown", "went back"}));
    // The page is off the stack already, but its destruction is checked only after a frame has
    // run.
    tick(0);
    EXPECT_TRUE(probe->destroyed);
}

TEST_F(Widgets, HeaderWithoutCallbackStillGoesBack) {
    auto* top = loadLayoutRoot<TopBack>("Public/TopBack.csb");
    ASSERT_NE(top, nullptr);
    showOnPage(top);
    ASSERT_TRUE(click(top->getChildByName("Btn_Back")));
    EXPECT_EQ(mainScene()->getPageStack().size(), 1U);
    // The header is used here after its page was popped, so no tick may come before this line: a
    // tick can destroy the page and the header with it.
    EXPECT_EQ(top->onLocateClickCallback("onSomethingElse"), nullptr);
}

TEST_F(Widgets, MemoryHeaderDeleteCallsItsCallback) {
    auto* header = dynamic_cast<MemoryTop*>(engine::LayoutLoader::getInstance()->createNodeFromText(
        R"({"class": "MemoryTop", "children": [
            {"class": "Button", "name": "Btn_delete", "size": [96, 96]}]})"));
    ASSERT_NE(header, nullptr);
    // The loader does not run this set-up, so the test calls it before showing the header.
    header->initCsbNode();
    showOnPage(header);
    engine::Node* button = header->getChildByName("Btn_delete");
    EXPECT_TRUE(click(button));  // no callback yet: nothing happens
    int calls = 0;
    // Unlike the function of a row, this one takes no sender.
    header->setBtnBack([&] { ++calls; });
    ASSERT_TRUE(click(button));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace shell_test
