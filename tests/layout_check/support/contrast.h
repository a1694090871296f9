#pragma once

#include <optional>
#include <string>

// Contrast of what a layout draws, where its colours are known from the
// layout and its pictures alone.
namespace layout_check {

inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;
inline constexpr float kLargeText = 40;
// Graphics that carry meaning and the edges of controls.
inline constexpr double kGraphicContrast = 3.0;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

// The contrast ratio of two colours (1 to 21), by their relative luminance.
double contrastRatio(const Rgb& a, const Rgb& b);

// What a picture shows, as far as one colour each can tell.
struct PictureColours {
    // The colour of its middle (what is behind a label on it); opaque there.
    std::optional<Rgb> fill;
    // The colour of its outline (the fill's, when it has none); opaque there.
    std::optional<Rgb> edge;
    // One colour for the whole mark (an icon drawn in one colour, white
    // when the node colour tints it).
    std::optional<Rgb> mark;
};

// A PNG's middle and outline, or an SVG drawn in one opaque colour; nothing
// for what cannot be read or has no single colour.
PictureColours pictureColours(const std::string& resourcePath);

// `colour` tinted by a node colour (multiplied, as the renderer does).
Rgb tinted(const Rgb& colour, const Rgb& tint);

}  // namespace layout_check
