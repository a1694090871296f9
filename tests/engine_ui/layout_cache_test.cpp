/*
 * Loads one layout file again and again while rewriting it, to show that the loader's cache
 * neither leaks changes between trees nor hides changes on disk. The steps build on each other:
 * each `load` is judged against what `write` last put at the same path.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/node.h"
#include "support/scene_fixture.h"

namespace {

using engine::LayoutLoader;

class LayoutCacheTest : public engine_ui_test::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        dir_ = ::testing::TempDir() + "layout_cache_test/";
        ASSERT_TRUE(files()->createDirectory(dir_));
    }
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    void write(const std::string& text) {
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(files()->writeStringToFile(text, dir_ + "Row.csb"));
    }
    engine::Node* load() { return LayoutLoader::getInstance()->createNode(dir_ + "Row.csb"); }
    std::string dir_;
};

TEST_F(LayoutCacheTest, EveryLoadBuildsItsOwnTreeAndAChangedFileIsReadAgain) {
    write(R"({"name": "row", "children": [{"class": "Text", "name": "label", "text": "a"}]})");
    engine::Node* first = load();
    engine::Node* second = load();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    first->getChildByName("label")->setName("changed");
    EXPECT_NE(second->getChildByName("label"), nullptr) << "trees share nothing";
    EXPECT_NE(load()->getChildByName("label"), nullptr) << "the cached file is untouched";

    // Besides the new name, this text is five bytes longer ("longer" against "a"), so the file's
    // size changes too.
    write(R"({"name": "row", "children": [{"class": "Text", "name": "title", "text": "longer"}]})");
    engine::Node* third = load();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->getChildByName("title"), nullptr) << "the new text of the file";

    // A file that no longer parses must give null, not the tree read before it.
    write("not a layout");
    EXPECT_EQ(load(), nullptr);
    ASSERT_TRUE(files()->removeFile(dir_ + "Row.csb"));
    EXPECT_EQ(load(), nullptr) << "a file gone is gone";
}

}  // namespace
