#pragma once

#include <optional>
#include <string>

#include "engine/types.h"

namespace engine {

// The natural size of a picture in design units (one picture pixel, or one
// SVG user unit, per design unit), so that a sprite without a size takes
// its picture's.
class ImageSizeProvider {
  public:
    virtual ~ImageSizeProvider() = default;
    // Nothing when the picture is missing or unreadable.
    virtual std::optional<Size> imageSize(const std::string& image) = 0;
};

// The provider widgets ask. By default it reads the picture's header through
// the resource search paths (PNG, and SVG width / height or viewBox).
ImageSizeProvider& imageSizeProvider();
// Not owned; null returns to the default.
void setImageSizeProvider(ImageSizeProvider* provider);

// The size written in a picture's bytes: a PNG header, or the width and
// height (else the viewBox) of an SVG root element.
std::optional<Size> readImageSize(const std::string& bytes);

}  // namespace engine
