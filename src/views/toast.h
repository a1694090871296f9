#pragma once

#include <string>

#include "engine/node.h"

namespace engine {
class Text;
class ImageView;
}  // namespace engine

// A short notice: one line of white text on a dark rounded chip, centred
// just above the tab bar, shown for a moment and then gone. It never takes
// a touch, so the page under it stays usable. A new notice replaces the one
// shown; its time runs on the engine's clock.
//
//     Toast::show(text);            // over the main scene
//     Toast::show(parent, text);    // over any node (tests, sub-windows)
class Toast : public engine::Node {
  public:
    static constexpr const char* kName = "toast_notice";
    static constexpr const char* kHideTimerKey = "toast_hide";
    // Above the pages, the dialogs and the tab bar.
    static constexpr int kZOrder = 4;
    static constexpr float kShowTime = 2.5f;
    // Its bottom edge, above the tab bar band (130) with a gap.
    static constexpr float kBottom = 160.0f;
    static constexpr float kHeight = 72.0f;
    static constexpr float kFontSize = 28.0f;
    static constexpr float kSmallestFontSize = 24.0f;
    static constexpr float kPadding = 32.0f;
    // The chip keeps the page margin on both sides.
    static constexpr float kSideMargin = 32.0f;

    // Shows `text` over the main scene; returns the toast (owned by the scene).
    static Toast* show(const std::string& text);
    static Toast* show(engine::Node* parent, const std::string& text);
    // The toast shown over `parent`, or null.
    static Toast* shownOver(const engine::Node* parent);

    const std::string& getText() const { return text_; }
    engine::Text* getLabel() const { return label_; }

  private:
    bool build(const std::string& text);

    std::string text_;
    engine::Text* label_ = nullptr;
    engine::ImageView* chip_ = nullptr;
};
