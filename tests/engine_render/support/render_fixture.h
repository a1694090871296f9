#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "engine/render/draw_walk.h"
#include "engine/render/recording_backend.h"
#include "engine/render/text_layout.h"
#include "engine_ui/support/scene_fixture.h"

namespace engine_render_test {

// Every character (UTF-8 code point) is 10 units wide, a line 20 high, at
// any font size: text sizes in tests are plain arithmetic.
class FixedMeasurer : public engine::TextMeasurer {
  public:
    static constexpr float kCharWidth = 10;
    static constexpr float kLineHeight = 20;
    float lineWidth(std::string_view text, const std::string& /*fontName*/,
                    float /*fontSize*/) override {
        float width = 0;
        for (char c : text) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                width += kCharWidth;
            }
        }
        return width;
    }
    float lineHeight(const std::string& /*fontName*/, float /*fontSize*/) override {
        return kLineHeight;
    }
    bool hasFont(const std::string& fontName) override { return engine::isKnownFontName(fontName); }
};

// A running 720 x 1280 scene with the fixed measurer, drawn on demand into a
// recording backend.
class RenderTest : public engine_ui_test::SceneTest {
  protected:
    void SetUp() override {
        engine::setTextMeasurer(&measurer_);
        SceneTest::SetUp();
    }
    void TearDown() override {
        SceneTest::TearDown();
        engine::setTextMeasurer(nullptr);
    }
    // Draws the scene afresh.
    const engine::RecordingBackend& draw() {
        backend_.clear();
        engine::drawTree(scene_, backend_);
        return backend_;
    }
    // The one draw of a picture (fails the test when there is not exactly one).
    const engine::DrawCommand& only(std::string_view image) {
        auto found = backend_.withImage(image);
        EXPECT_EQ(found.size(), 1u) << image;
        static const engine::DrawCommand none;
        return found.size() == 1 ? *found.front() : none;
    }

    FixedMeasurer measurer_;
    engine::RecordingBackend backend_;
};

}  // namespace engine_render_test
