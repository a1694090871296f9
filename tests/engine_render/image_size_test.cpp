/*
 * Checks how a picture's size is read from its bytes and how widgets take on that size when they
 * are given none of their own. Byte strings go straight to readImageSize in the first test. The
 * fixture tests swap in a provider that looks sizes up in a fixed table, so no picture files are
 * involved, and the last test goes through the default provider and a file on disk. The fixture's
 * provider is in place between SetUp and TearDown, so the widgets have to be created inside the
 * test bodies.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/render/image_size.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "support/render_fixture.h"

namespace {

using engine::Size;

std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    // The explicit length is needed because the literal holds NUL bytes: without it the string
    // would end after the 8 signature bytes instead of running through the chunk name.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t value : {width, height}) {
        // Most significant byte first, as PNG stores its integers: 96 becomes 00 00 00 60 in hex.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    }
    return bytes + std::string("\x08\x06\0\0\0", 5);
}

TEST(ImageSize, ReadsPngHeadersAndSvgRootSizes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<Size> size;
    };
    // Cutting the PNG at 20 bytes keeps the 16 leading bytes and the width but loses the whole
    // height. In the SVG cases a percentage is no usable size, so the last two viewBox numbers are
    // taken, whether spaces or commas part them.
    const Case cases[] = {
        {"png", pngHeader(96, 48), Size{96, 48}},
        {"png cut short", pngHeader(96, 48).substr(0, 20), std::nullopt},
        {"png of zero width", pngHeader(0, 48), std::nullopt},
        {"svg width and height",
         R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="48" height="32px" stroke-width="4">)",
         Size{48, 32}},
        {"svg single quotes", "<svg width='10.5' height='20'></svg>", Size{10.5f, 20}},
        {"svg viewBox only", R"(<svg viewBox="0 0 120 60"></svg>)", Size{120, 60}},
        {"svg percent falls back to viewBox",
         R"(<svg width="100%" height="100%" viewBox="0,0,24,24">)", Size{24, 24}},
        {"stroke-width is not width", R"(<svg stroke-width="3" height="5">)", std::nullopt},
        {"svg without a size", "<svg></svg>", std::nullopt},
        {"svg tag never closed", R"(<svg width="4" height="4")", std::nullopt},
        {"not a picture", "hello", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::readImageSize(c.bytes), c.size) << c.name;
    }
}

class FakeSizes : public engine::ImageSizeProvider {
  public:
    std::optional<Size> imageSize(const std::string& image) override {
        auto it = sizes.find(image);
        // The cast to optional gives both branches a common type; a bare Size and nullopt have
        // none.
        return it == sizes.end() ? std::nullopt : std::optional<Size>(it->second);
    }
    std::map<std::string, Size> sizes{{"icon.svg", {64, 48}}, {"bar.png", {400, 20}}};
};

class NaturalSizeTest : public engine_render_test::RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // What is handed over is a pointer to a fixture member, so it must be withdrawn before the
        // fixture is destroyed.
        engine::setImageSizeProvider(&sizes_);
    }
    void TearDown() override {
        engine::setImageSizeProvider(nullptr);
        RenderTest::TearDown();
    }
    FakeSizes sizes_;
};

TEST_F(NaturalSizeTest, WidgetsWithoutASizeTakeTheirPicturesSize) {
    EXPECT_EQ(engine::ImageView::create("icon.svg")->getContentSize(), (Size{64, 48}));
    EXPECT_EQ(engine::Button::create("icon.svg")->getContentSize(), (Size{64, 48}));
    EXPECT_EQ(engine::LoadingBar::create("bar.png")->getContentSize(), (Size{400, 20}));
    EXPECT_EQ(engine::ImageView::create("missing.png")->getContentSize(), (Size{0, 0}));

    // The root's own size follows its children in the text, yet "stretched" still gets the root's
    // width of 720 and keeps the picture's height of 48.
    engine::Node* root = engine::LayoutLoader::getInstance()->createNodeFromText(R"({"children": [
        {"class": "ImageView", "name": "natural", "image": "icon.svg"},
        {"class": "ImageView", "name": "sized", "image": "icon.svg", "size": [10, 10]},
        {"class": "ImageView", "name": "stretched", "image": "icon.svg",
         "layout": {"stretchWidth": true}}
    ], "size": [720, 200]})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildByName("natural")->getContentSize(), (Size{64, 48}));
    EXPECT_EQ(root->getChildByName("sized")->getContentSize(), (Size{10, 10}));
    EXPECT_EQ(root->getChildByName("stretched")->getContentSize(), (Size{720, 48}));

    // Once sized, a new picture keeps the size.
    auto* sized = static_cast<engine::ImageView*>(root->getChildByName("sized"));
    // The table gives bar.png 400 x 20, so a widget that still followed its picture would change
    // here.
    sized->setImage("bar.png");
    EXPECT_EQ(sized->getContentSize(), (Size{10, 10}));
}

TEST(ImageSize, TheDefaultProviderReadsPicturesThroughTheSearchPaths) {
    const std::string dir = ::testing::TempDir() + "image_size_test/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->createDirectory(dir));
    // The file holds 29 bytes of header and no pixels, which is enough for a size.
    ASSERT_TRUE(files->writeStringToFile(pngHeader(30, 40), dir + "natural_size_probe.png"));
    files->addSearchPath(dir);
    EXPECT_EQ(engine::imageSizeProvider().imageSize("natural_size_probe.png"), (Size{30, 40}));
    EXPECT_EQ(engine::imageSizeProvider().imageSize("natural_size_absent.png"), std::nullopt);
}

}  // namespace
