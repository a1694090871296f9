#pragma once

#include <string>

#include "engine/widgets/widget.h"

namespace engine {

// A picture stretched over the content size; with nine-slice on, its
// corners keep their size and only the middle stretches. Also the sprite.
class ImageView : public Widget {
  public:
    ImageView() = default;
    static ImageView* create();
    static ImageView* create(const std::string& image, bool nineSlice = false);

    void setImage(const std::string& image) { image_ = image; }
    const std::string& getImage() const { return image_; }
    void setNineSlice(bool on) { nineSlice_ = on; }
    bool isNineSlice() const { return nineSlice_; }

  private:
    std::string image_;
    bool nineSlice_ = false;
};

using Sprite = ImageView;

}  // namespace engine
