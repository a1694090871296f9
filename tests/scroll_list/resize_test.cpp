#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/layout/layout_loader.h"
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
    // Content below the lowest row. A layout's row may be a size-less node
    // with its pictures around it, so its children count too.
    static float roomBelowRows(ScrollView* view) {
        const Node* content = view->getInnerContainer();
        float lowest = view->getInnerContainerSize().height;
        for (const Node* row : view->getChildren()) {
            lowest = std::min(lowest, row->getBoundingBox().origin.y);
            for (const Node* part : row->getChildren()) {
                const Vec2 corner = part->getBoundingBox().origin;
                const Vec2 inContent =
                    content->convertToNodeSpace(row->convertToWorldSpace(corner));
                lowest = std::min(lowest, inContent.y);
            }
        }
        return lowest;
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
        // A taller window gives the view more room, not the content: the
        // rows need no more than they had.
        {"tall window", 1600, 1500, 14, 1338, 1500},
        {"tall window, rows end at the bottom margin", 1600, 1520, 15, 1338, 1520},
        {"tall window, the view outgrows the content", 1600, 1300, 12, 1338, 1338},
        {"tall window, rows fit", 1600, 1018, 6, 1338, 1338},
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

// The app's lists as their layouts draw them, on short, design and tall
// windows: scrolled to the very bottom, no more empty room shows below the
// last row than the layout itself leaves there (none added by the window),
// unless the rows do not fill the view; and every row can be reached.
TEST_F(ResizeTest, LayoutListsShowNoEmptyRoomBelowTheirLastRow) {
    for (const char* file :
         {"Reader/ScannerSetting.csb", "Settings/Settings.csb", "Settings/Language.csb"}) {
        for (const float window : {960.0f, 1280.0f, 1600.0f}) {
            SCOPED_TRACE(testing::Message() << file << " at " << window);
            startScene(window);
            Node* page = engine::LayoutLoader::getInstance()->createNode(file);
            ASSERT_NE(page, nullptr);
            scene_->addChild(page);
            auto* view = page->childNamed<ScrollView>("ScrollView_1");
            ASSERT_NE(view, nullptr);
            const float drawnRoom = roomBelowRows(view);
            const float drawnView = view->getContentSize().height;
            MyScrollView::resetSize(view);

            const float inner = view->getInnerContainerSize().height;
            const float viewHeight = view->getContentSize().height;
            EXPECT_FLOAT_EQ(viewHeight, drawnView + window - 1280) << "the view follows the window";
            EXPECT_GE(inner, viewHeight);
            const float room = roomBelowRows(view);
            EXPECT_GE(room, 0) << "the last row can be scrolled into view";
            if (inner > viewHeight) {
                EXPECT_LE(room, drawnRoom) << "content " << inner << ", view " << viewHeight;
            }
        }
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
