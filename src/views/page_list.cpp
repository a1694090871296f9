/*
 * Creates a scroll list, frames it between two fixed margins and adds it to the page.
 */
#include "views/page_list.h"

#include "engine/director.h"
#include "engine/node.h"

namespace page_list {

MyScrollView* addTo(engine::Node* page) {
    MyScrollView* list = MyScrollView::create();
    if (list == nullptr) {
        return nullptr;
    }
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // A 1280-high window leaves 1280 - 130 - 132 = 1018.
    list->setContentSize(engine::Size{window.width, window.height - kBottom - kHeaderHeight});
    list->setPosition(0, kBottom);
    page->addChild(list);
    return list;
}

}  // namespace page_list
