#pragma once

#include <string>

#include "engine/redraw.h"
#include "engine/widgets/widget.h"

namespace engine {

// A bar filled to a percentage of its width with its picture (tinted by the
// node colour), from the left or from the right. Until a size is set it
// takes its picture's natural size.
class LoadingBar : public Widget {
  public:
    enum class Direction { LeftToRight, RightToLeft };

    LoadingBar() = default;
    static LoadingBar* create();
    static LoadingBar* create(const std::string& image, float percent = 0);

    // Kept within 0..100; a value that is not a number counts as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setImage(const std::string& image);
    const std::string& getImage() const { return image_; }
    void setDirection(Direction direction) { assignAndMark(direction_, direction); }
    Direction getDirection() const { return direction_; }

    void draw(const DrawContext& context) const override;

  private:
    std::string image_;
    float percent_ = 0;
    Direction direction_ = Direction::LeftToRight;
};

}  // namespace engine
