#pragma once

#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/sdl/desktop_platform.h"
#include "engine/render/text_layout.h"

namespace desktop {

// The app's font names drawn with SDL2_ttf: each name has a face, and glyphs
// a face lacks (Chinese in a Latin face) come from the CJK face, one run of
// glyphs at a time; in a bold text they come from the CJK family's bold face,
// or from its regular face emboldened by SDL_ttf when the family has no bold.
// Faces open on demand per pixel size. Measuring needs no
// window, so it is also the engine's text measurer (design units are the
// pixels of a face opened at the design size).
class SdlFonts : public engine::TextMeasurer {
  public:
    explicit SdlFonts(FontFiles files);
    ~SdlFonts() override;
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // The default face could be opened.
    bool isUsable();
    const FontFiles& files() const { return files_; }

    float lineWidth(std::string_view text, const std::string& fontName, float fontSize) override;
    float lineHeight(const std::string& fontName, float fontSize) override;
    bool hasFont(const std::string& fontName) override;

    // One line of text rendered white at `pixelSize` (RGBA, straight
    // alpha), or null when nothing could be rendered. The caller frees it.
    SDL_Surface* renderLine(std::string_view text, const std::string& fontName, int pixelSize);

    static int pixelSizeFor(float size);

  private:
    enum class Face { Sans, SansBold, Mono, Cjk, CjkBold };
    struct Run {
        std::string text;
        TTF_Font* font;
    };

    FontFiles files_;
    bool ttfStarted_ = false;
    std::map<std::pair<Face, int>, TTF_Font*> open_;

    static Face faceFor(const std::string& fontName);
    const std::string& fileOf(Face face) const;
    TTF_Font* font(Face face, int pixelSize);
    std::vector<Run> runs(std::string_view text, const std::string& fontName, int pixelSize);
};

}  // namespace desktop
