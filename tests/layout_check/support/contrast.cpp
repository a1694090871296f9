/*
 * Works out colour contrast for the layout checks: it reads the colours that stand for a picture,
 * multiplies in a node's tint and gives the ratio between two colours. pictureColours chooses the
 * PNG or SVG reader by the file's contents, and keeps its answers for the life of the process. A
 * colour that cannot be told is left unset, so a caller must test for it before passing it to
 * tinted or contrastRatio.
 */
#include "layout_check/support/contrast.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "engine/file_utils.h"

namespace layout_check {

namespace {

double channel(int value) {
    const double v = value / 255.0;
    // Undoes the sRGB curve. Values up to 10 take the straight part (10 / 255 = 0.0392), 11 and
    // above the power part.
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(const Rgb& c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

struct Pixel {
    Rgb colour;
    int alpha = 0;
};

Pixel pixelAt(const SDL_Surface* rgba, int x, int y) {
    const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
    const unsigned char* p = row + x * 4;
    return Pixel{Rgb{p[0], p[1], p[2]}, p[3]};
}

PictureColours readPng(const std::string& path) {
    PictureColours colours;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw == nullptr) {
        return colours;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (rgba == nullptr) {
        return colours;
    }
    // Both pixels are copied out before the surface is freed. The step of 4 bytes in pixelAt holds
    // only after the conversion to RGBA32.
    const Pixel middle = pixelAt(rgba, rgba->w / 2, rgba->h / 2);
    // One pixel in from the top edge, half way along: inside a border of
    // two pixels or more, past the anti-aliased rim.
    const Pixel outline = pixelAt(rgba, rgba->w / 2, std::min(1, rgba->h - 1));
    SDL_FreeSurface(rgba);
    if (middle.alpha == 255) {
        colours.fill = middle.colour;
    }
    if (outline.alpha == 255) {
        colours.edge = outline.colour;
    }
    return colours;
}

// Our SVGs are plain shapes with fill and stroke attributes. One colour
// for every shape, and at least one shape solid (a spinner's faint ring
// beside its solid arc keeps the colour; a see-through backdrop has none).
PictureColours readSvg(const std::string& text) {
    PictureColours colours;
    static const std::regex kShape(R"re(<(\w+)\s([^>]*)>)re");
    static const std::regex kPaint(R"re((fill|stroke)="#([0-9a-fA-F]{6})")re");
    std::set<std::string> used;
    bool solid = false;
    for (auto shape = std::sregex_iterator(text.begin(), text.end(), kShape);
         shape != std::sregex_iterator(); ++shape) {
        const std::string attributes = (*shape)[2].str();
        bool painted = false;
        for (auto it = std::sregex_iterator(attributes.begin(), attributes.end(), kPaint);
             it != std::sregex_iterator(); ++it) {
            std::string hex = (*it)[2].str();
            // Lower case first, so that #FFAA00 and #ffaa00 count as one colour in the set.
            std::transform(hex.begin(), hex.end(), hex.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            used.insert(hex);
            painted = true;
        }
        // The search also finds fill-opacity= and stroke-opacity=, whatever their value: such a
        // shape still gives its colour but does not count as solid.
        solid |= painted && attributes.find("opacity=") == std::string::npos;
    }
    if (used.size() != 1 || !solid) {
        return colours;
    }
    const std::string& hex = *used.begin();
    colours.mark =
        Rgb{std::stoi(hex.substr(0, 2), nullptr, 16), std::stoi(hex.substr(2, 2), nullptr, 16),
            std::stoi(hex.substr(4, 2), nullptr, 16)};
    return colours;
}

}  // namespace

double contrastRatio(const Rgb& a, const Rgb& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The brighter colour goes on top, so the order of the arguments does not matter; black and
    // white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb tinted(const Rgb& colour, const Rgb& tint) {
    // A tint of 255 leaves the channel as it is; 200 under a tint of 128 gives 100.39, rounded to
    // 100.
    auto mix = [](int c, int t) { return static_cast<int>(std::lround(c * t / 255.0)); };
    return Rgb{mix(colour.r, tint.r), mix(colour.g, tint.g), mix(colour.b, tint.b)};
}

PictureColours pictureColours(const std::string& resourcePath) {
    static std::map<std::string, PictureColours> cache;
    if (auto it = cache.find(resourcePath); it != cache.end()) {
        return it->second;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(resourcePath);
    PictureColours colours;
    if (!path.empty()) {
        const std::string text = files->getStringFromFile(path);
        if (text.rfind("\x89PNG", 0) == 0) {
            colours = readPng(path);
        } else if (text.find("<svg") != std::string::npos) {
            colours = readSvg(text);
        }
    }
    // Failures are kept too, so a missing picture is looked up once.
    cache[resourcePath] = colours;
    return colours;
}

}  // namespace layout_check
