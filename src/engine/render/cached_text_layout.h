#pragma once

#include <cstdint>
#include <string>

#include "engine/render/text_layout.h"

namespace engine {

// A text's layout kept between frames: laid out again only when the text,
// its style, its box or the measurer changes.
class CachedTextLayout {
  public:
    const TextLayout& get(const std::string& text, const TextStyle& style, const Size& box) const;

  private:
    mutable TextLayout layout_;
    mutable std::string text_;
    mutable TextStyle style_;
    mutable Size box_;
    mutable std::uint64_t generation_ = 0;
    mutable bool valid_ = false;
};

}  // namespace engine
