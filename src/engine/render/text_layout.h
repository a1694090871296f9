#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Measures text in design units for a font name and size. The host sets the
// real one (its fonts); until then an estimate stands in, so headless code
// still gets sizes that grow with the text.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Width of one line of UTF-8 text (no line breaks in it).
    virtual float lineWidth(std::string_view text, const std::string& fontName, float fontSize) = 0;
    // Distance from one line's top to the next line's top.
    virtual float lineHeight(const std::string& fontName, float fontSize) = 0;
    // The font name can be drawn (the layout checker asks).
    virtual bool hasFont(const std::string& fontName) = 0;
};

// The measurer text labels use now.
TextMeasurer& textMeasurer();
// Not owned; it must outlive its use. Null returns to the estimate. Every
// text label measures again when the measurer changes.
void setTextMeasurer(TextMeasurer* measurer);
// Rises each time the measurer changes, so cached layouts know they are stale.
std::uint64_t textMeasurerGeneration();

// The font names layouts may use; "" is the default face.
bool isKnownFontName(const std::string& fontName);

struct TextStyle {
    std::string fontName;
    float fontSize = 24;
    // Lines longer than this break between words (and between CJK
    // characters); 0 or less: only "\n" breaks lines.
    float wrapWidth = 0;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Center;
};

struct TextLine {
    std::string text;
    // The line's box in the label's space: bottom-left corner, and its width.
    Vec2 origin;
    float width = 0;
};

// Text broken into lines and placed in a box.
struct TextLayout {
    std::vector<TextLine> lines;
    std::string fontName;
    float fontSize = 0;
    float lineHeight = 0;
    // Widest line by the number of lines.
    Size size;
};

// Breaks `text` into lines by "\n" and the wrap width and places them in
// `box` by the alignments (lines may spill out of a box too small for them).
TextLayout layoutText(std::string_view text, const TextStyle& style, const Size& box,
                      TextMeasurer& measurer);
// The size the text needs: the widest line by the number of lines.
Size measureText(std::string_view text, const TextStyle& style, TextMeasurer& measurer);

}  // namespace engine
