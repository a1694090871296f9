#pragma once

#include <string>

#include "engine/redraw.h"
#include "engine/render/render_backend.h"
#include "engine/widgets/widget.h"

namespace engine {

// A picture stretched over the content size; with nine-slice on, its
// corners keep their size (the cap insets) and only the edges and middle
// stretch. Also the sprite. Until a size is set it takes its picture's
// natural size. The node colour tints the picture.
class ImageView : public Widget {
  public:
    ImageView() = default;
    static ImageView* create();
    static ImageView* create(const std::string& image, bool nineSlice = false);

    void setImage(const std::string& image);
    const std::string& getImage() const { return image_; }
    void setNineSlice(bool on) { assignAndMark(nineSlice_, on); }
    bool isNineSlice() const { return nineSlice_; }
    // In picture pixels; all zero: a third of the picture on each side.
    void setCapInsets(const CapInsets& insets) { assignAndMark(capInsets_, insets); }
    const CapInsets& getCapInsets() const { return capInsets_; }

    void draw(const DrawContext& context) const override;

  private:
    std::string image_;
    CapInsets capInsets_;
    bool nineSlice_ = false;
};

using Sprite = ImageView;

// Draws `image` over the whole content rectangle of a node, plainly or as a
// nine-slice picture.
void drawPicture(const DrawContext& context, const std::string& image, const Size& size,
                 bool nineSlice, const CapInsets& caps, const Color4B& tint);

}  // namespace engine
