#pragma once

#include <string>

#include "engine/widgets/widget.h"

namespace engine {

// A bar filled from the left to a percentage of its width with its picture
// (tinted by the node colour).
class LoadingBar : public Widget {
  public:
    LoadingBar() = default;
    static LoadingBar* create();
    static LoadingBar* create(const std::string& image, float percent = 0);

    // Kept within 0..100; a value that is not a number counts as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setImage(const std::string& image) { image_ = image; }
    const std::string& getImage() const { return image_; }

  private:
    std::string image_;
    float percent_ = 0;
};

}  // namespace engine
