#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/layout/layout_loader.h"
#include "engine/render/text_layout.h"
#include "engine/widgets/text.h"
#include "support/render_fixture.h"

namespace {

using engine::Size;
using engine::TextHAlignment;
using engine::TextStyle;
using engine::TextVAlignment;
using engine::Vec2;

// Passes an empty box, since just the text of the lines is of interest here and not where they are
// placed.
std::vector<std::string> linesOf(const std::string& text, float wrapWidth) {
    engine_render_test::FixedMeasurer measurer;
    TextStyle style;
    style.wrapWidth = wrapWidth;
    std::vector<std::string> lines;
    for (const engine::TextLine& line : engine::layoutText(text, style, Size{}, measurer).lines) {
        lines.push_back(line.text);
    }
    return lines;
}

TEST(TextLayout, BreaksLinesAtNewlinesAndBetweenWordsWithinTheWrapWidth) {
    struct Case {
        const char* name;
        std::string text;
        float wrap;  // in characters of 10 units
        std::vector<std::string> lines;
    };
    // A wrap of 0 means no wrapping. With 8 characters, "the tag" takes 7 and " log" would make
    // 11, so the break comes before "log" and the space is dropped. Punctuation can force an
    // earlier break: in the full stop case three characters would fit, but the stop may not start
    // a line, so the character before it moves down too and the first line keeps two.
    const std::vector<Case> cases = {
        {"one line", "Scanner", 0, {"Scanner"}},
        {"newlines", "12:30\n2024-05-01", 0, {"12:30", "2024-05-01"}},
        {"blank line kept", "a\n\nb", 0, {"a", "", "b"}},
        {"CR LF", "a\r\nb", 0, {"a", "b"}},
        {"final newline", "a\n", 0, {"a", ""}},
        {"no wrap needed", "two words", 20, {"two words"}},
        {"wraps between words", "the tag log page", 8, {"the tag", "log page"}},
        {"exact fit", "abcd efgh", 4, {"abcd", "efgh"}},
        {"spaces at a wrap vanish", "abc    def", 5, {"abc", "def"}},
        {"long word breaks by letters", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"long word after a short one", "ab abcdefgh", 4, {"ab", "abcd", "efgh"}},
        {"CJK breaks between characters", "扫描器列表", 2, {"扫描", "器列", "表"}},
        {"CJK beside Latin", "ID 扫描器", 4, {"ID 扫", "描器"}},
        {"a full stop stays with its character", "扫描器。", 3, {"扫描", "器。"}},
        {"a comma never starts a line", "一二，三", 2, {"一", "二，", "三"}},
        {"an opening bracket stays with what follows", "扫描（器）", 3, {"扫描", "（器）"}},
        {"Latin punctuation after CJK", "扫描器!", 3, {"扫描", "器!"}},
        {"wrap and newline", "aa bb\ncc dd", 3, {"aa", "bb", "cc", "dd"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.text, c.wrap * 10), c.lines) << c.name;
    }
}

TEST(TextLayout, MalformedUtf8IsMeasuredByteByByteAndNeverReadPastTheEnd) {
    engine_render_test::FixedMeasurer measurer;
    TextStyle style;
    style.wrapWidth = 20;
    // These are sequences cut off after their first bytes and continuation bytes with no lead
    // byte. None of the texts holds a space or newline, which layout may drop, so the joined lines
    // must equal the input. The fixed measurer gives continuation bytes no width, so the last text
    // measures 0.
    for (const std::string& text : {std::string("\xE6\x89"), std::string("a\xF0"),
                                    std::string("\xC3"), std::string("\x80\x80\x80")}) {
        const engine::TextLayout layout = engine::layoutText(text, style, Size{}, measurer);
        std::string joined;
        for (const auto& line : layout.lines) {
            joined += line.text;
        }
        EXPECT_EQ(joined, text) << "no byte lost or added";
    }
}

TEST(TextLayout, PlacesLinesInTheBoxByTheAlignments) {
    engine_render_test::FixedMeasurer measurer;
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        Vec2 firstLine;   // bottom-left of "abcd" (40 x 20) in a 100 x 100 box
        Vec2 secondLine;  // of "ab"
    };
    // The y axis points up, and the two lines form a block 40 high. Centred, the block spans 30 to
    // 70, so the first line's bottom is at 50 and the second's at 30. Across, each line is centred
    // by its own width: (100 - 40) / 2 = 30 and (100 - 20) / 2 = 40.
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, {0, 80}, {0, 60}},
        {TextHAlignment::Center, TextVAlignment::Center, {30, 50}, {40, 30}},
        {TextHAlignment::Right, TextVAlignment::Bottom, {60, 20}, {80, 0}},
    };
    for (const Case& c : cases) {
        TextStyle style;
        style.hAlign = c.h;
        style.vAlign = c.v;
        const auto layout = engine::layoutText("abcd\nab", style, Size{100, 100}, measurer);
        ASSERT_EQ(layout.lines.size(), 2u);
        EXPECT_EQ(layout.lines[0].origin, c.firstLine);
        EXPECT_EQ(layout.lines[1].origin, c.secondLine);
        // This is the extent of the text, not of the box: the widest line by two line heights.
        EXPECT_EQ(layout.size, (Size{40, 40}));
    }
}

class TextLabelTest : public engine_render_test::RenderTest {};

TEST_F(TextLabelTest, ContentSizeFollowsTheTextUntilASizeIsSet) {
    auto* label = engine::Text::create("abc", "", 24);
    EXPECT_EQ(label->getContentSize(), (Size{30, 20}));
    label->setString("abc\ndefgh");
    EXPECT_EQ(label->getContentSize(), (Size{50, 40}));
    // Three characters now fit, so the second line is split by letters and the height grows from
    // 40 to 60 without a new string.
    label->setWrapWidth(30);
    EXPECT_EQ(label->getContentSize(), (Size{30, 60})) << "abc / def / gh";
    // An explicit size ends the automatic sizing, so the setString below no longer resizes the
    // label as the earlier one did.
    label->setContentSize(Size{300, 100});
    label->setString("a much longer text");
    EXPECT_EQ(label->getContentSize(), (Size{300, 100})) << "a set size keeps";
}

TEST_F(TextLabelTest, ALayoutSizeFixesTheLabelAndWithoutOneTheTextSizesIt) {
    auto* loader = engine::LayoutLoader::getInstance();
    engine::Node* root = loader->createNodeFromText(R"({"children": [
        {"class": "Text", "name": "free", "text": "Hello"},
        {"class": "Text", "name": "fixed", "text": "Hello", "size": [200, 50],
         "hAlign": "right", "vAlign": "top", "wrapWidth": 120}
    ]})");
    ASSERT_NE(root, nullptr);
    auto* free = static_cast<engine::Text*>(root->getChildByName("free"));
    auto* fixed = static_cast<engine::Text*>(root->getChildByName("fixed"));
    EXPECT_EQ(free->getContentSize(), (Size{50, 20}));
    EXPECT_EQ(fixed->getContentSize(), (Size{200, 50}));
    EXPECT_EQ(fixed->getTextHorizontalAlignment(), TextHAlignment::Right);
    EXPECT_EQ(fixed->getTextVerticalAlignment(), TextVAlignment::Top);
    EXPECT_EQ(fixed->getWrapWidth(), 120);
    // "Hello" is 50 wide, so its left edge is at 200 - 50 = 150, and its bottom at 50 - 20 = 30.
    // The alignment works on the box; measured against the wrap width of 120, the edge would be at
    // 70.
    EXPECT_EQ(fixed->getTextLayout().lines.at(0).origin, (Vec2{150, 30}));
}

TEST_F(TextLabelTest, ALabelPinnedByItsRightEdgeStaysPinnedWhenItsTextGrows) {
    engine::Node* root = engine::LayoutLoader::getInstance()->createNodeFromText(R"({
        "size": [720, 100],
        "children": [{"class": "Text", "name": "value", "text": "5", "anchor": [0, 0],
                      "layout": {"right": 32}}]})");
    ASSERT_NE(root, nullptr);
    scene_->addChild(root);
    auto* value = static_cast<engine::Text*>(root->getChildByName("value"));
    // The anchor is at the left, so the position is the label's left edge and has to move for the
    // right edge to stay 32 from the side: 678 for one character, 638 for the five of "255 s".
    EXPECT_EQ(value->getPositionX(), 720 - 32 - 10);
    value->setString("255 s");
    // A tick of no time lets pending layout work happen without moving anything that depends on
    // time.
    tick(0);
    EXPECT_EQ(value->getPositionX(), 720 - 32 - 50);
}

TEST_F(TextLabelTest, ChangingTheMeasurerLaysLabelsOutAgain) {
    auto* label = engine::Text::create("abc", "", 24);
    // The size is fixed so that the line width comes from the measurer alone and not from a label
    // that resizes itself.
    label->setContentSize(Size{100, 40});
    EXPECT_EQ(label->getTextLayout().lines.at(0).width, 30);
    class Wide : public engine_render_test::FixedMeasurer {
        float lineWidth(std::string_view text, const std::string& f, float s) override {
            return 2 * FixedMeasurer::lineWidth(text, f, s);
        }
    } wide;
    engine::setTextMeasurer(&wide);
    // The label was already laid out with the old measurer, so lines kept from then would still
    // say 30.
    EXPECT_EQ(label->getTextLayout().lines.at(0).width, 60);
    // wide is a local object, so the engine must let go of it before the test returns; the
    // fixture's measurer outlives the body.
    engine::setTextMeasurer(&measurer_);
}

}  // namespace
