#pragma once

#include <gtest/gtest.h>

#include "app/node_readers.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/types.h"
#include "engine_store/support/temp_dir.h"
#include "protocol/tag_data.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

namespace scroll_list_test {

// A running scene on a 720-wide window of the given design height, the app's
// resources on the search path, its node classes known to the loader and a
// settings store of its own (the tag log page may be made by a row tap).
class ListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dataDir_.ok());
        engine::FileUtils::getInstance()->setWritablePath(dataDir_.path());
        engine::SettingsStore::resetInstance();
        registerAppNodeReaders();
        startScene(1280);
    }
    void TearDown() override {
        engine::Director::getInstance()->runWithScene(nullptr);
        tick(0);
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
        engine::SettingsStore::resetInstance();
        engine::FileUtils::getInstance()->setWritablePath("");
    }
    void startScene(float windowHeight) {
        engine::Director::getInstance()->runWithScene(nullptr);
        engine::Director::getInstance()->setFrameSize(engine::Size{720, windowHeight});
        engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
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

  private:
    engine_store::TempDir dataDir_;
};

}  // namespace scroll_list_test
