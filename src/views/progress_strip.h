#pragma once

#include "engine/node.h"

namespace engine {
class LoadingBar;
}

// A thin bar across the top of a page's content, just under its header:
// how far long work has come (a download, an erase). It takes no touch and
// is hidden until shown.
class ProgressStrip : public engine::Node {
  public:
    static constexpr const char* kName = "Bar_Progress";
    static constexpr float kHeight = 8.0f;
    // Above the page's list.
    static constexpr int kZOrder = 5;

    // A hidden strip across `page` under a header `headerHeight` high; null
    // when it cannot be made.
    static ProgressStrip* addTo(engine::Node* page, float headerHeight);

    // Shows the strip filled to `percent` (kept within 0..100).
    void showPercent(float percent);
    void hide() { setVisible(false); }
    float getPercent() const;

  private:
    bool build(float width);

    engine::LoadingBar* fill_ = nullptr;
};
