#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/node.h"
#include "engine/types.h"
#include "engine/widgets/scroll_view.h"
#include "support/list_fixture.h"
#include "views/my_scroll_view.h"

namespace {

using engine::Node;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;

class ResizeTest : public scroll_list_test::ListTest {
  protected:
    // A layout's list drawn for the 1280 window: a view of 1018 at y 130,
    // rows of 100 from the top of the content with a margin of 10.
    ScrollView* layoutList(float innerHeight, int rows) {
        ScrollView* view = ScrollView::create();
        view->setContentSize(Size{720, 1018});
        view->setPosition(Vec2{0, 130});
        view->setInnerContainerSize(Size{720, innerHeight});
        for (int i = 0; i < rows; ++i) {
            Node* row = Node::create();
            row->setContentSize(Size{700, 100});
            row->setAnchorPoint(Vec2{0.5f, 0.5f});
            row->setPosition(Vec2{360, innerHeight - 10 - 50 - 100.0f * static_cast<float>(i)});
            view->addChild(row);
        }
        scene_->addChild(view);
        return view;
    }
    // Scrolled to the very bottom and to the very top: the lowest row ends
    // inside the content and the first row keeps its margin from the top.
    static void expectEveryRowReachable(ScrollView* view) {
        const auto& rows = view->getChildren();
        const float inner = view->getInnerContainerSize().height;
        float lowest = inner;
        for (const Node* row : rows) {
            lowest = std::min(lowest, row->getBoundingBox().origin.y);
        }
        EXPECT_GE(lowest, 0) << "the last row can be scrolled into view";
        const Node* first = rows.front();
        EXPECT_FLOAT_EQ(inner - (first->getPositionY() + 50), 10) << "first row 10 below the top";
        EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, view->getContentSize().height - inner)
            << "the top is shown";
    }
};

// The view follows the window; the content loses the room the window lost,
// but never below the view and never so much that a row is cut off.
TEST_F(ResizeTest, ListFitsTheWindowAndEveryRowStaysReachable) {
    struct Case {
        const char* name;
        float window;
        float inner;
        int rows;
        float expectedView;
        float expectedInner;
    };
    const Case cases[] = {
        {"design window", 1280, 1500, 14, 1018, 1500},
        {"short window, rows fit", 1080, 1018, 6, 818, 818},
        {"short window, rows overflow, room below", 1080, 1700, 14, 818, 1500},
        {"short window, rows overflow, no room below", 1080, 1410, 14, 818, 1410},
        {"short window, a little room below", 1080, 1450, 14, 818, 1410},
        {"tall window", 1600, 1500, 14, 1338, 1820},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startScene(c.window);
        ScrollView* view = layoutList(c.inner, c.rows);
        MyScrollView::resetSize(view);
        EXPECT_EQ(view->getContentSize(), (Size{720, c.expectedView}));
        EXPECT_EQ(view->getInnerContainerSize(), (Size{720, c.expectedInner}));
        expectEveryRowReachable(view);
    }
}

TEST_F(ResizeTest, EqualRowsFromTheTop) {
    struct Case {
        int rows;
        float expectedInner;
    };
    for (const Case c : {Case{4, 600}, Case{10, 1020}}) {
        SCOPED_TRACE(c.rows);
        ScrollView* view = ScrollView::create();
        view->setContentSize(Size{720, 600});
        for (int i = 0; i < c.rows; ++i) {
            view->addChild(Node::create());
        }
        scene_->addChild(view);
        MyScrollView::resetPosWithItemHeight(view, 100, 10);
        EXPECT_EQ(view->getInnerContainerSize(), (Size{720, c.expectedInner}));
        for (int i = 0; i < c.rows; ++i) {
            EXPECT_EQ(view->getChildren()[i]->getPosition(),
                      (Vec2{360, c.expectedInner - 10 - 100.0f * static_cast<float>(i) - 50}));
        }
    }
}

}  // namespace
