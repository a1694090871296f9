/*
 * Breaks text into lines and places them in a box, with widths supplied by a measurer. Text is
 * split at newlines, each paragraph into tokens that must stay whole, and the tokens are packed
 * greedily into lines up to the wrap width. The finished lines are then measured again and given
 * origins by the alignments. The measurer in force is shared state with a counter beside it, which
 * tells holders of old layouts to measure again.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/render/utf8.h"

namespace engine {

namespace {

// East Asian wide characters: each one may start or end a line.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

class EstimatingMeasurer : public TextMeasurer {
  public:
    float lineWidth(std::string_view text, const std::string& /*fontName*/,
                    float fontSize) override {
        float ems = 0;
        for (std::size_t i = 0; i < text.size();) {
            char32_t c = 0;
            i += decodeUtf8At(text, i, c);
            // "ab 中" at size 20 is 0.55 + 0.55 + 0.3 + 1 = 2.4 ems, so 48 units.
            ems += isWide(c) ? 1.0f : c == U' ' ? 0.3f : 0.55f;
        }
        return ems * fontSize;
    }
    float lineHeight(const std::string& /*fontName*/, float fontSize) override {
        return 1.2f * fontSize;
    }
    bool hasFont(const std::string& fontName) override { return isKnownFontName(fontName); }
};

EstimatingMeasurer& estimate() {
    static EstimatingMeasurer instance;
    return instance;
}

// Closing punctuation never starts a line, opening punctuation never ends
// one: a lone "。" on the last line reads as a fault.
bool noBreakBefore(char32_t c) {
    static constexpr std::u32string_view kClosing = U"。，、．！？：；）」』】〕〉》…％!?),.:;%";
    return kClosing.find(c) != std::u32string_view::npos;
}

bool noBreakAfter(char32_t c) {
    static constexpr std::u32string_view kOpening = U"（「『【〔〈《(";
    return kOpening.find(c) != std::u32string_view::npos;
}

TextMeasurer* current = nullptr;
std::uint64_t generation = 0;

enum class TokenKind { Space, Word, Wide };

struct Token {
    std::string_view text;
    TokenKind kind;
};

// Splits a paragraph into runs of spaces, words and single wide characters, with punctuation glued
// to its neighbour. "Hi (中文)。" becomes "Hi", " ", "(中" and "文)。". The tokens are views into the
// paragraph and together cover all of it.
std::vector<Token> tokenize(std::string_view paragraph) {
    std::vector<Token> tokens;
    std::size_t start = 0;
    TokenKind kind = TokenKind::Word;
    bool joinNext = false;  // the last character was opening punctuation
    auto flush = [&](std::size_t end) {
        // Nothing is pushed when the paragraph opens with a space or wide character, as the
        // starting Word token is still empty.
        if (end > start) {
            tokens.push_back(Token{paragraph.substr(start, end - start), kind});
        }
        start = end;
    };
    for (std::size_t i = 0; i < paragraph.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8At(paragraph, i, c);
        const TokenKind here = c == U' '   ? TokenKind::Space
                               : isWide(c) ? TokenKind::Wide
                                           : TokenKind::Word;
        // Gluing needs an open token that isn't spaces, so punctuation after a space starts a
        // token of its own.
        const bool joins = i > start && kind != TokenKind::Space && here != TokenKind::Space &&
                           (joinNext || noBreakBefore(c));
        // A wide character starts a new token even after another wide one, which is what allows a
        // break between them. A glued character leaves the token's kind as it was.
        if (!joins && (here != kind || here == TokenKind::Wide)) {
            flush(i);
            kind = here;
        }
        joinNext = here != TokenKind::Space && noBreakAfter(c);
        i += length;
    }
    flush(paragraph.size());
    return tokens;
}

class LineBreaker {
  public:
    LineBreaker(const TextStyle& style, TextMeasurer& measurer, std::vector<std::string>& lines)
        : style_(style), measurer_(measurer), lines_(lines) {}

    void paragraph(std::string_view text) {
        if (style_.wrapWidth <= 0) {
            // Without wrapping the paragraph is kept as it is, trailing spaces included.
            lines_.emplace_back(text);
            return;
        }
        for (const Token& token : tokenize(text)) {
            add(token);
        }
        // Runs for an empty paragraph too, so "a\n\nb" keeps its blank middle line.
        finishLine(true);
    }

  private:
    const TextStyle& style_;
    TextMeasurer& measurer_;
    std::vector<std::string>& lines_;
    std::string line_;
    // Sum of the widths of the pieces added so far, spaces included; used just to decide on
    // breaks.
    float width_ = 0;
    bool wrapped_ = false;  // the line began at a wrap, not at a paragraph start

    float measure(std::string_view text) {
        return measurer_.lineWidth(text, style_.fontName, style_.fontSize);
    }

    void add(const Token& token) {
        const float width = measure(token.text);
        if (token.kind == TokenKind::Space) {
            // Spaces at a wrap vanish; elsewhere they wait for the next word.
            if (!(wrapped_ && line_.empty())) {
                line_.append(token.text);
                width_ += width;
            }
            return;
        }
        // With a wrap width of 100, a line at 60, a space of 5 and a word of 40 make 105, so the
        // word moves down.
        if (!line_.empty() && width_ + width > style_.wrapWidth) {
            finishLine(false);
        }
        // A token this wide has already forced a break above if the line held anything, so it
        // reaches here with an empty line.
        if (width > style_.wrapWidth && line_.empty()) {
            addByCharacters(token.text);
            return;
        }
        line_.append(token.text);
        width_ += width;
    }

    // A word wider than the whole line breaks between its characters.
    void addByCharacters(std::string_view word) {
        for (std::size_t i = 0; i < word.size();) {
            char32_t c = 0;
            const std::size_t length = decodeUtf8At(word, i, c);
            const std::string_view piece = word.substr(i, length);
            const float width = measure(piece);
            // The check for an empty line lets a character wider than the wrap width stand alone,
            // rather than adding blank lines before it.
            if (!line_.empty() && width_ + width > style_.wrapWidth) {
                finishLine(false);
            }
            line_.append(piece);
            width_ += width;
            i += length;
        }
    }

    void finishLine(bool endOfParagraph) {
        while (!line_.empty() && line_.back() == ' ') {
            line_.pop_back();
        }
        lines_.push_back(std::move(line_));
        // A moved-from string has unspecified content, so it must be cleared before reuse.
        line_.clear();
        width_ = 0;
        // After a wrap leading spaces are dropped, but at a paragraph's start they stay as
        // indentation.
        wrapped_ = !endOfParagraph;
    }
};

std::vector<std::string> breakLines(std::string_view text, const TextStyle& style,
                                    TextMeasurer& measurer) {
    std::vector<std::string> lines;
    LineBreaker breaker(style, measurer, lines);
    std::size_t start = 0;
    // Text that ends in "\n" still gets a last, empty paragraph: "a\n" makes two lines.
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.remove_suffix(1);
        }
        breaker.paragraph(paragraph);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

TextMeasurer& textMeasurer() {
    return current ? *current : estimate();
}

void setTextMeasurer(TextMeasurer* measurer) {
    current = measurer;
    // Rises even if the same pointer is set again, so a measurer whose fonts changed can be set
    // once more to make layouts stale.
    ++generation;
}

std::uint64_t textMeasurerGeneration() {
    return generation;
}

bool isKnownFontName(const std::string& fontName) {
    static const std::array<std::string_view, 5> kNames = {"", "Sans", "Sans Bold", "Mono",
                                                           "monospace"};
    return std::find(kNames.begin(), kNames.end(), fontName) != kNames.end();
}

TextLayout layoutText(std::string_view text, const TextStyle& style, const Size& box,
                      TextMeasurer& measurer) {
    TextLayout layout;
    layout.fontName = style.fontName;
    layout.fontSize = style.fontSize;
    layout.lineHeight = measurer.lineHeight(style.fontName, style.fontSize);
    // Empty text has no lines, yet its font and line height are filled in.
    if (text.empty()) {
        return layout;
    }
    std::vector<std::string> lines = breakLines(text, style, measurer);
    layout.lines.reserve(lines.size());
    float widest = 0;
    for (std::string& line : lines) {
        TextLine placed;
        // Measured as a whole because trailing spaces are gone and a measurer's width for a line
        // may differ from the sum of its pieces.
        placed.width = line.empty() ? 0 : measurer.lineWidth(line, style.fontName, style.fontSize);
        placed.text = std::move(line);
        widest = std::max(widest, placed.width);
        layout.lines.push_back(std::move(placed));
    }
    const float height = layout.lineHeight * static_cast<float>(layout.lines.size());
    layout.size = Size{widest, height};

    // In a box 100 high, two lines of 20 start at 100 for Top, 70 for Center and 40 for Bottom.
    float top = box.height;  // y of the first line's top
    if (style.vAlign == TextVAlignment::Center) {
        top = (box.height + height) / 2;
    } else if (style.vAlign == TextVAlignment::Bottom) {
        top = height;
    }
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& line = layout.lines[i];
        float x = 0;
        if (style.hAlign == TextHAlignment::Center) {
            // Negative when the line is wider than the box, so it spills out equally on both
            // sides.
            x = (box.width - line.width) / 2;
        } else if (style.hAlign == TextHAlignment::Right) {
            x = box.width - line.width;
        }
        // y points up and the origin is the bottom edge, hence i + 1: from a top of 70 the lines
        // sit at 50 and 30.
        line.origin = Vec2{x, top - layout.lineHeight * static_cast<float>(i + 1)};
    }
    return layout;
}

Size measureText(std::string_view text, const TextStyle& style, TextMeasurer& measurer) {
    if (text.empty()) {
        return Size{0, 0};
    }
    // The box moves the lines but doesn't change their size, so an empty one will do.
    return layoutText(text, style, Size{}, measurer).size;
}

}  // namespace engine
