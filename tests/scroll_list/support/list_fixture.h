#pragma once

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/scene.h"
#include "engine/types.h"
#include "protocol/tag_data.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace scroll_list_test {

// A running scene on a 720-wide window of the given design height, the app's
// resources on the search path and the row class known to the loader.
class ListTest : public ::testing::Test {
  protected:
    void SetUp() override { startScene(1280); }
    void TearDown() override {
        engine::Director::getInstance()->runWithScene(nullptr);
        tick(0);
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
    }
    void startScene(float windowHeight) {
        engine::Director::getInstance()->runWithScene(nullptr);
        engine::Director::getInstance()->setFrameSize(engine::Size{720, windowHeight});
        engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
        engine::LayoutLoader::getInstance()->registerReader("LOGItemReader",
                                                            LOGItem::CsbReader::getInstance());
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        tick(0);
    }
    static void tick(float dt) { engine::Director::getInstance()->tick(dt); }
    static void run(float seconds) { engine::Director::getInstance()->advance(seconds); }

    // A list of the given view height at (0, 130), on the stage.
    MyScrollView* addList(float height, float side = 0) {
        MyScrollView* list = MyScrollView::create();
        list->setContentSize(engine::Size{720, height});
        list->setPosition(engine::Vec2{0, 130});
        list->setUpDownSide(side);
        scene_->addChild(list);
        return list;
    }

    static TagData tagNumbered(int row) {
        TagData tag;
        tag.tagType = 1;
        tag.rowNumber = row;
        tag.recordNumber = row;
        tag.numberLength = 6;
        tag.number[5] = static_cast<unsigned char>(row);
        return tag;
    }

    engine::Scene* scene_ = nullptr;
};

}  // namespace scroll_list_test
