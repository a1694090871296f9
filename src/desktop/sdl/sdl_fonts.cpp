/*
 * Chooses a font for each stretch of text, then measures or renders it. lineWidth and renderLine
 * both split the text with runs and take fonts from the same cache, so a line is measured with the
 * glyphs it is drawn with. Fonts are opened on first use for each face and pixel size, and stay
 * open until the destructor closes them.
 */
#include "desktop/sdl/sdl_fonts.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/render/utf8.h"

namespace desktop {

// ttfStarted_ is set only when TTF_Init succeeded here, so the destructor never shuts down a
// library that someone else started.
SdlFonts::SdlFonts(FontFiles files) : files_(std::move(files)) {
    if (TTF_WasInit() == 0 && TTF_Init() == 0) {
        ttfStarted_ = true;
    }
}

// Fonts must be closed while SDL_ttf is still running, so TTF_Quit comes last. Null entries are
// fonts that failed to open.
SdlFonts::~SdlFonts() {
    for (auto& [key, font] : open_) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
    if (ttfStarted_) {
        TTF_Quit();
    }
}

// Rounds to whole pixels and never goes below 1: 12.4 gives 12 and 0.3 gives 1. lineWidth and
// lineHeight divide by this result, so it must not be zero.
int SdlFonts::pixelSizeFor(float size) {
    return std::max(1, static_cast<int>(std::lround(size)));
}

// Names not listed here get the plain sans face.
SdlFonts::Face SdlFonts::faceFor(const std::string& fontName) {
    if (fontName == "Sans Bold") {
        return Face::SansBold;
    }
    if (fontName == "Mono" || fontName == "monospace") {
        return Face::Mono;
    }
    return Face::Sans;
}

// A missing bold or mono file gives way to sans, and a missing bold CJK file to the regular CJK
// one. The result can still be empty, which font treats as having no such face.
const std::string& SdlFonts::fileOf(Face face) const {
    switch (face) {
        case Face::SansBold:
            return files_.sansBold.empty() ? files_.sans : files_.sansBold;
        case Face::Mono:
            return files_.mono.empty() ? files_.sans : files_.mono;
        case Face::Cjk:
            return files_.cjk;
        case Face::CjkBold:
            return files_.cjkBold.empty() ? files_.cjk : files_.cjkBold;
        case Face::Sans:
            break;
    }
    return files_.sans;
}

TTF_Font* SdlFonts::font(Face face, int pixelSize) {
    const auto key = std::make_pair(face, pixelSize);
    auto found = open_.find(key);
    if (found != open_.end()) {
        return found->second;
    }
    TTF_Font* opened = nullptr;
    const std::string& file = fileOf(face);
    if (!file.empty()) {
        opened = TTF_OpenFont(file.c_str(), pixelSize);
        if (!opened) {
            engine::log::error("cannot open font %s: %s", file.c_str(), TTF_GetError());
        } else if (face == Face::CjkBold && files_.cjkBold.empty()) {
            // Measuring and drawing both go through this font, so the
            // emboldened glyphs are measured as wide as they are drawn.
            TTF_SetFontStyle(opened, TTF_STYLE_BOLD);
        }
    }
    // Failures are stored as null too, so each face and size is tried and logged once.
    open_.emplace(key, opened);
    return opened;
}

bool SdlFonts::isUsable() {
    return ttfStarted_ && font(Face::Sans, 24) != nullptr;
}

// Because fileOf falls back, "Mono" counts as present even without a mono file, provided the sans
// file opens.
bool SdlFonts::hasFont(const std::string& fontName) {
    return engine::isKnownFontName(fontName) && font(faceFor(fontName), 24) != nullptr;
}

// Each character takes the primary font unless only the fallback has its glyph, and neighbours
// with the same font are joined. "Hi 你好 ok" becomes "Hi ", "你好 " and "ok". A glyph that neither
// font has stays with the primary. The result is empty when the primary font cannot be opened.
std::vector<SdlFonts::Run> SdlFonts::runs(std::string_view text, const std::string& fontName,
                                          int pixelSize) {
    std::vector<Run> out;
    const Face face = faceFor(fontName);
    TTF_Font* primary = font(face, pixelSize);
    if (!primary) {
        return out;
    }
    const Face fallbackFace = face == Face::SansBold ? Face::CjkBold : Face::Cjk;
    TTF_Font* fallback = nullptr;
    bool fallbackTried = false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        // The loop relies on a length of at least 1, even for malformed bytes, or it would not
        // advance.
        const std::size_t length = engine::decodeUtf8At(text, i, c);
        TTF_Font* use = primary;
        // Spaces and controls stay with the run they are in.
        if (c > 0x20 && !TTF_GlyphIsProvided32(primary, c)) {
            // The fallback is looked up at the first missing glyph, so text the primary covers
            // never opens the CJK file.
            if (!fallbackTried) {
                fallback = font(fallbackFace, pixelSize);
                fallbackTried = true;
            }
            if (fallback && TTF_GlyphIsProvided32(fallback, c)) {
                use = fallback;
            }
        } else if (c <= 0x20 && !out.empty()) {
            use = out.back().font;
        }
        if (out.empty() || out.back().font != use) {
            out.push_back(Run{"", use});
        }
        out.back().text.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// Adds up the widths of the runs; one that cannot be measured adds nothing. At size 12.4 the text
// is measured at 12, so a sum of 60 is returned as 62.
float SdlFonts::lineWidth(std::string_view text, const std::string& fontName, float fontSize) {
    int total = 0;
    for (const Run& run : runs(text, fontName, pixelSizeFor(fontSize))) {
        int w = 0;
        int h = 0;
        if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0) {
            total += w;
        }
    }
    // A size other than the face's own scales the width with it.
    return static_cast<float>(total) * fontSize / static_cast<float>(pixelSizeFor(fontSize));
}

float SdlFonts::lineHeight(const std::string& fontName, float fontSize) {
    const int pixelSize = pixelSizeFor(fontSize);
    TTF_Font* face = font(faceFor(fontName), pixelSize);
    const float skip = face ? static_cast<float>(TTF_FontLineSkip(face)) : 1.2f * fontSize;
    return skip * fontSize / static_cast<float>(pixelSize);
}

// Runs are aligned on a shared baseline, the largest ascent. With ascents 19 and 22 and heights 24
// and 28, the baseline is 22, the part below is 6, the line is 28 high and the first piece starts
// at y 3.
SDL_Surface* SdlFonts::renderLine(std::string_view text, const std::string& fontName,
                                  int pixelSize) {
    std::vector<SDL_Surface*> pieces;
    std::vector<int> ascents;
    int width = 0;
    int baseline = 0;
    int below = 0;
    for (const Run& run : runs(text, fontName, pixelSize)) {
        SDL_Surface* piece =
            TTF_RenderUTF8_Blended(run.font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!piece) {
            continue;
        }
        // Both lists grow together, so an index means the same run in each; a run that failed is
        // in neither.
        pieces.push_back(piece);
        ascents.push_back(TTF_FontAscent(run.font));
        width += piece->w;
        baseline = std::max(baseline, TTF_FontAscent(run.font));
        below = std::max(below, piece->h - TTF_FontAscent(run.font));
    }
    SDL_Surface* line = nullptr;
    if (!pieces.empty() && width > 0) {
        line =
            SDL_CreateRGBSurfaceWithFormat(0, width, baseline + below, 32, SDL_PIXELFORMAT_RGBA32);
    }
    if (line) {
        // Clear but white, so smoothing at glyph edges does not pull in a dark colour.
        SDL_FillRect(line, nullptr, SDL_MapRGBA(line->format, 255, 255, 255, 0));
        int x = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // Copied as they are: runs sit side by side, and blending onto
            // the clear line would darken the glyphs' edges.
            SDL_SetSurfaceBlendMode(pieces[i], SDL_BLENDMODE_NONE);
            SDL_Rect at{x, baseline - ascents[i], pieces[i]->w, pieces[i]->h};
            SDL_BlitSurface(pieces[i], nullptr, line, &at);
            x += pieces[i]->w;
        }
    }
    // The pieces are freed even when the line itself could not be created.
    for (SDL_Surface* piece : pieces) {
        SDL_FreeSurface(piece);
    }
    return line;
}

}  // namespace desktop
