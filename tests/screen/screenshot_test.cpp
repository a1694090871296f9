/*
 * Draws a small test layout into an offscreen frame and judges it by its pixels: text, pictures,
 * the clipping of a scrolled list and the saved screenshot. The pixel tests call capture() after
 * each change to the scene, and the other helpers read the frame it left, so none of them may look
 * at a pixel before it. Whatever differs from the page colour counts as drawn. The font tests at
 * the end need no window and compare measured widths with rendered lines.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <string>

#include "desktop/sdl/sdl_host.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/scene.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"

namespace {

using engine::Rect;
using engine::Vec2;

// The ground of the test layout, and below it the colour its badge and list rows are filled with.
// Comparisons look at red, green and blue only, so alpha plays no part.
const SDL_Color kPage{244, 246, 248, 255};
const SDL_Color kNavy{16, 36, 56, 255};

// A 720 x 1280 offscreen frame, one pixel per design unit, showing
// ScreenTest/Shot.csb.
class ScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // Both search paths have to be in place before the layout is asked for by its relative
        // name.
        files->addSearchPath(VANTREL_SOURCE_DIR "/tests/screen/data/");
        files->addSearchPath(VANTREL_RESOURCE_DIR);
        desktop::HostOptions options;
        options.offscreen = true;
        options.size = engine::Size{720, 1280};
        ASSERT_TRUE(host_.open(options));
        engine::Director::getInstance()->setDesignResolutionSize(engine::Size{720, 1280});
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        root_ = engine::LayoutLoader::getInstance()->createNode("ScreenTest/Shot.csb");
        ASSERT_NE(root_, nullptr);
        scene_->addChild(root_);
        engine::Director::getInstance()->tick(1.0f / 30);
    }
    void TearDown() override {
        if (frame_) {
            SDL_FreeSurface(frame_);
        }
        engine::Director::getInstance()->runWithScene(nullptr);
        engine::Director::getInstance()->tick(0);
        host_.close();
        engine::Director::getInstance()->setDesignResolutionSize(engine::Size{});
        engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
    }
    // The fixture owns the frame: the old one is freed before a new one is read, and TearDown
    // frees the last. A failed assertion in here ends only this helper, not the test that called
    // it.
    void capture() {
        if (frame_) {
            SDL_FreeSurface(frame_);
        }
        host_.render();
        frame_ = host_.readFrame();
        ASSERT_NE(frame_, nullptr);
    }
    // The pixel at a design point (y up).
    SDL_Color at(int x, int y) const {
        // The surface's first row is the top of the picture, so y 0 is row 1279 and y 1279 is row
        // 0.
        const int row = 1280 - 1 - y;
        // Rows are found by the pitch, which may be more than four bytes times the width. Neither
        // coordinate is checked, so callers must stay inside the frame.
        const auto* pixel = static_cast<const Uint8*>(frame_->pixels) + row * frame_->pitch + x * 4;
        return SDL_Color{pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    static bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    // Pixels in `rect` (design units) that are not `ground`.
    int countUnlike(const Rect& rect, SDL_Color ground) const {
        int count = 0;
        // The far edges are left out: a rectangle from y 701 with height 80 covers 701 to 780. An
        // empty rectangle counts 0.
        for (int y = static_cast<int>(rect.origin.y);
             y < static_cast<int>(rect.origin.y + rect.size.height); ++y) {
            for (int x = static_cast<int>(rect.origin.x);
                 x < static_cast<int>(rect.origin.x + rect.size.width); ++x) {
                count += same(at(x, y), ground) ? 0 : 1;
            }
        }
        return count;
    }
    Rect worldBox(const char* name) const {
        engine::Node* node = root_->getChildByName(name);
        // An unknown name gives an empty box, in which every count is 0. A test that expects
        // nothing drawn would then pass, so the size should be checked first.
        return node ? node->getBoundingBox() : Rect{};
    }

    desktop::SdlHost host_;
    engine::Scene* scene_ = nullptr;
    engine::Node* root_ = nullptr;
    SDL_Surface* frame_ = nullptr;
};

TEST_F(ScreenshotTest, LatinAndChineseTextIsDrawnInsideItsLabelsAndNowhereElse) {
    capture();
    for (const char* name : {"latin", "cjk"}) {
        const Rect box = worldBox(name);
        ASSERT_GT(box.size.width, 100) << name << " is measured by the real fonts";
        const int inked = countUnlike(box, kPage);
        const int area = static_cast<int>(box.size.width * box.size.height);
        // For a label of 120 x 40, area 4800, the drawn pixels must number more than 240 and fewer
        // than 3600. Missing text falls below the first limit, a solid block goes over the second.
        EXPECT_GT(inked, area / 20) << name << ": glyphs cover part of the label";
        EXPECT_LT(inked, area * 3 / 4) << name << ": not a filled box";
        // Nothing of the text spills beyond a small margin around its label.
        const Rect right{{box.origin.x + box.size.width + 4, box.origin.y}, {40, box.size.height}};
        EXPECT_EQ(countUnlike(right, kPage), 0) << name;
    }
    // Three Chinese glyphs at 40 units are about 40 wide each; a face without
    // them would draw three narrow boxes.
    EXPECT_GT(worldBox("cjk").size.width, 110);
}

TEST_F(ScreenshotTest, PicturesFillTheirRectangleAndScrolledRowsStayInsideTheirView) {
    capture();
    const Rect badge = worldBox("badge");
    EXPECT_TRUE(same(
        at(static_cast<int>(badge.origin.x) + 50, static_cast<int>(badge.origin.y) + 30), kNavy));
    EXPECT_TRUE(same(
        at(static_cast<int>(badge.origin.x) - 3, static_cast<int>(badge.origin.y) + 30), kPage));

    // The view shows content 600..1000: the top row whole, the low one
    // (520..670) cut at the view's bottom edge (y 300).
    const Rect above{{0, 701}, {720, 80}};
    // Content y 600 lies at screen y 300, so the low row would reach from 220 to 370 if it were
    // not cut. This strip, 220 to 298, is where its hidden part would show, and the point at y 310
    // below lies in the part that remains.
    const Rect below{{0, 220}, {720, 79}};
    EXPECT_EQ(countUnlike(above, kPage), 0) << "nothing above the view";
    EXPECT_EQ(countUnlike(below, kPage), 0) << "the cut row leaves nothing below the view";
    EXPECT_TRUE(same(at(360, 310), kNavy)) << "the part of the low row inside the view";
    EXPECT_TRUE(same(at(360, 690), kNavy)) << "the top row";

    auto* list = static_cast<engine::ScrollView*>(root_->getChildByName("list"));
    list->setInnerContainerPosition(Vec2{0, 0});  // content 0..400: no row in view
    capture();
    // The rectangle is the whole view. The lowest row begins at content y 520, above the 0 to 400
    // now showing, so only the ground may be seen.
    EXPECT_EQ(countUnlike(Rect{{0, 300}, {720, 400}}, kPage), 0);
    EXPECT_EQ(countUnlike(above, kPage), 0);
}

TEST_F(ScreenshotTest, AScreenshotIsAPngOfTheFrame) {
    const std::string path = ::testing::TempDir() + "vantrel_screen_test.png";
    // No capture() comes first, so saving must not depend on the test having drawn a frame. The
    // file is read back for its size only.
    ASSERT_TRUE(host_.saveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 720);
    EXPECT_EQ(loaded->h, 1280);
    SDL_FreeSurface(loaded);
    std::remove(path.c_str());
}

TEST(SdlFonts, MeasureWithoutAWindowAndKnowTheirFaces) {
    desktop::SdlFonts fonts(desktop::findFontFiles());
    ASSERT_TRUE(fonts.isUsable()) << "fonts-dejavu-core is needed";
    EXPECT_FALSE(fonts.files().cjk.empty()) << "a CJK face (fonts-wqy-microhei) is needed";
    struct Case {
        const char* name;
        bool known;
    };
    // The empty name counts as a known font: it is the default face, which the measurements below
    // use too.
    for (const Case& c : {Case{"", true}, Case{"Sans", true}, Case{"Sans Bold", true},
                          Case{"Mono", true}, Case{"Comic", false}}) {
        EXPECT_EQ(fonts.hasFont(c.name), c.known) << c.name;
    }
    const float one = fonts.lineWidth("8", "Mono", 32);
    // Exactly eight times one digit, so no spacing or rounding may creep in as the line grows
    // longer.
    EXPECT_FLOAT_EQ(fonts.lineWidth("00000000", "Mono", 32), 8 * one) << "monospaced digits";
    EXPECT_GT(fonts.lineWidth("Scanner", "", 32), fonts.lineWidth("Scan", "", 32));
    // Three glyphs at size 32 must take more than 80 units. Narrow boxes drawn for missing glyphs
    // would fall short of that.
    EXPECT_GT(fonts.lineWidth("扫描器", "", 32), 2.5f * 32) << "the CJK face's glyphs are wide";
    EXPECT_GT(fonts.lineHeight("", 32), 32);
    EXPECT_LT(fonts.lineHeight("", 32), 48);
}

// Ink of a line: the sum of its glyphs' coverage.
long inkOf(SDL_Surface* line) {
    long ink = 0;
    for (int y = 0; y < line->h; ++y) {
        const auto* row = static_cast<const Uint8*>(line->pixels) + y * line->pitch;
        for (int x = 0; x < line->w; ++x) {
            // The fourth byte of each pixel is its alpha, from 0 to 255, which holds how much of
            // the pixel the glyph covers. Sums are comparable only for the same text at the same
            // size.
            ink += row[x * 4 + 3];
        }
    }
    return ink;
}

// Bold text looks bold in every script: Chinese glyphs of a bold text come
// from a bold face, or an emboldened regular one, and are measured as wide
// as they are drawn.
TEST(SdlFonts, BoldIsBoldInEveryScriptAndMeasuredAsDrawn) {
    desktop::SdlFonts fonts(desktop::findFontFiles());
    ASSERT_TRUE(fonts.isUsable());
    ASSERT_FALSE(fonts.files().cjk.empty());
    struct Case {
        const char* text;
    };
    // One Latin text, one Chinese, one that mixes both, and one with curly quotation marks among
    // Chinese characters, so that a line drawn from more than one face is covered too.
    for (const Case& c : {Case{"Scanner"}, Case{"如何连接扫描器？"}, Case{"App 会自动重新连接"},
                          Case{"“记录”和“内存”"}}) {
        SCOPED_TRACE(c.text);
        SDL_Surface* regular = fonts.renderLine(c.text, "", 32);
        SDL_Surface* bold = fonts.renderLine(c.text, "Sans Bold", 32);
        ASSERT_NE(regular, nullptr);
        ASSERT_NE(bold, nullptr);
        // If the regular line has 10000 of ink, the bold one needs more than 11500. A bold text
        // that fell back to the regular face would come out equal and fail.
        EXPECT_GT(inkOf(bold), inkOf(regular) * 115 / 100) << "bold strokes are heavier";
        // The widths must match exactly, for the layout places text by lineWidth and any extra
        // width from emboldening would otherwise spill over the label.
        EXPECT_EQ(static_cast<float>(bold->w), fonts.lineWidth(c.text, "Sans Bold", 32));
        EXPECT_EQ(static_cast<float>(regular->w), fonts.lineWidth(c.text, "", 32));
        // The rendered lines belong to the caller, so each pass of the loop frees its two
        // surfaces.
        SDL_FreeSurface(regular);
        SDL_FreeSurface(bold);
    }
}

}  // namespace
