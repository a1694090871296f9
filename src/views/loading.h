#pragma once

#include "engine/node.h"
#include "views/csb_reader.h"

// The busy indicator ("Public/Loading.csb"): the turning ring on a dark chip
// over a dimmed window, taking every touch while it is shown. It names
// itself "loading_action", so a page closes it by removing that child of the
// main scene. Shown where the caller puts it (the window's centre), unless
// that would cover the control just tapped: then it moves clear of it.
class Loading : public engine::Node {
  public:
    using CsbReader = CsbReaderFor<Loading>;
    static constexpr const char* kName = "loading_action";
    static constexpr const char* kLayoutFile = "Public/Loading.csb";

    // Half the chip's height, and the least distance from the tapped point
    // to its edge (half a touch target and a gap).
    static constexpr float kChipHalfHeight = 88.0f;
    static constexpr float kClearance = 64.0f;
    // Below it the tab bar.
    static constexpr float kLowest = 130.0f;

    void update(float /*dt*/) override {}
    void onEnter() override;
    virtual void initCsbNode();

  private:
    void keepClearOfLastTap();
};
