/*
 * Runs the layout checker on small prepared layouts and compares the problem lines it returns with
 * the expected ones. The tests pass check() a layout name and tables built by hand, so the app's
 * own tables play no part, then search the returned lines with mentions(). Several also compare
 * the number of lines, which makes an unexpected report fail as well as a missing one. The fonts
 * come from CheckEnvironment, whose SetUp() must have run first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "layout_check/support/check_environment.h"
#include "layout_check/support/contrast.h"
#include "layout_check/support/layout_checker.h"

namespace {

using layout_check::CheckEnvironment;
using layout_check::Tables;

// Drains the autorelease pool after the check, so objects released into it do not pile up from one
// check to the next. The problems are plain strings and outlive the drain.
std::vector<std::string> check(const std::string& file, const Tables& tables) {
    auto problems = layout_check::checkFile(file, tables, CheckEnvironment::fonts());
    engine::AutoreleasePool::getInstance().drain();
    return problems;
}

// Both parts must occur in the same problem line. The node name is searched with its quotes, so
// "list" does not match a line about "list_2".
bool mentions(const std::vector<std::string>& problems, const std::string& node,
              const std::string& what) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
        return p.find("\"" + node + "\"") != std::string::npos && p.find(what) != std::string::npos;
    });
}

// CheckTest/Faults.csb breaks each rule once, next to nodes that keep them.
TEST(LayoutChecker, FindsEachKindOfFaultAndOnlyThose) {
    const auto problems = check("CheckTest/Faults.csb", Tables{});
    struct Case {
        const char* node;
        const char* what;
    };
    // Each row pairs a node with a piece of the message expected for it. A shorter piece, as for
    // small_field, leaves the measured size open.
    const Case faults[] = {
        {"small_button", "touch target 80 x 96"},
        {"scaled_button", "touch target 60 x 60"},
        {"small_field", "touch target"},
        {"tiny_text", "text size 20"},
        {"scaled_text", "text size 16"},
        {"small_title", "text size 18"},
        {"no_picture", "picture \"images/not_there.png\" does not exist"},
        {"not_a_picture", "is not a PNG or SVG"},
        {"odd_font", "font \"Comic\" does not exist"},
        {"odd_class", "class \"Gadget\""},
        {"lost_file", "nested file \"CheckTest/Missing.csb\" does not exist"},
    };
    for (const Case& c : faults) {
        EXPECT_TRUE(mentions(problems, c.node, c.what)) << c.node << ": " << c.what;
    }
    // Eleven rows, eleven problems: a second report for one of these nodes, or one for another
    // node, breaks the count.
    EXPECT_EQ(problems.size(), std::size(faults)) << ::testing::PrintToString(problems);
    // The count above would already fail on these, but this loop names the sound node that was
    // wrongly reported.
    for (const char* fine : {"good_button", "good_text", "list", "row_label", "inner"}) {
        for (const std::string& p : problems) {
            EXPECT_EQ(p.find(std::string("\"") + fine + "\""), std::string::npos) << p;
        }
    }
}

// CheckTest/Contrast.csb: on a white page, a pale text, a faint mark, a
// button without an edge and a white title on white break the contrast
// rules; their neighbours keep them; a mark on a see-through shade is not
// judged (what is behind it is not known).
TEST(LayoutChecker, FindsTextMarksAndEdgesUnderTheirContrastWhereTheColoursAreKnown) {
    const auto problems = check("CheckTest/Contrast.csb", Tables{});
    // The messages carry both colours, the ratio and the limit: 4.50 for the text and 3.00 for the
    // mark. Grey 170 has a luminance of about 0.402, so on white it gives 1.05 / 0.452 = 2.32.
    const struct {
        const char* node;
        const char* what;
    } faults[] = {
        {"pale_text", "text (170, 170, 170) on (255, 255, 255) is 2.32 : 1, under 4.50 : 1"},
        {"faint_mark", "mark (190, 190, 190) on (255, 255, 255) is 1.86 : 1, under 3.00 : 1"},
        {"edgeless_button", "button edge (255, 255, 255) on (255, 255, 255) is 1.00 : 1"},
        {"white_on_white_title", "title (255, 255, 255) on (255, 255, 255)"},
    };
    for (const auto& c : faults) {
        EXPECT_TRUE(mentions(problems, c.node, c.what)) << c.node << ": " << c.what << "\n"
                                                        << ::testing::PrintToString(problems);
    }
    // Also proves that the mark on the see-through shade brought no report, as it would be a fifth
    // line.
    EXPECT_EQ(problems.size(), std::size(faults)) << ::testing::PrintToString(problems);

    Tables tables;
    tables.exceptions.push_back({"CheckTest/Contrast.csb", "faint_mark", "contrast", "why", "t"});
    // The node's own name contains "mark", so this passes only if no line at all names the node,
    // whether for contrast or for a stale exception.
    EXPECT_FALSE(mentions(check("CheckTest/Contrast.csb", tables), "faint_mark", "mark"));
}

TEST(LayoutChecker, ContrastRatiosAreThoseOfTheLuminanceFormula) {
    using layout_check::contrastRatio;
    using layout_check::Rgb;
    // The ratio is (lighter + 0.05) / (darker + 0.05) on luminances from 0 to 1, so black and
    // white give 1.05 / 0.05 = 21, the largest value possible.
    EXPECT_NEAR(contrastRatio(Rgb{0, 0, 0}, Rgb{255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Rgb{255, 255, 255}, Rgb{255, 255, 255}), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Rgb{20, 112, 204}, Rgb{255, 255, 255}), 4.98, 0.01);
    // The same pair swapped must give the same ratio, as the lighter colour goes on top whichever
    // argument it is.
    EXPECT_NEAR(contrastRatio(Rgb{255, 255, 255}, Rgb{20, 112, 204}), 4.98, 0.01);
    EXPECT_NEAR(contrastRatio(Rgb{34, 226, 52}, Rgb{16, 36, 56}), 9.01, 0.01);
}

TEST(LayoutChecker, RequiredNodesAreFoundByNameKindAndPlace) {
    Tables tables;
    // The flag says where the node may be: true asks for a direct child of the root, false accepts
    // any depth.
    auto require = [&](const char* name, const char* kind, bool child) {
        tables.required.push_back({"CheckTest/Faults.csb", name, kind, child, "test"});
    };
    require("good_button", "Button", true);  // there
    require("row_label", "Text", false);     // deep inside a scroll view
    require("row_label", "Text", true);      // not a child of the root
    require("good_text", "Button", true);    // wrong kind
    require("nobody", "Node", false);        // absent
    require("list", "ScrollView", true);
    const auto problems = check("CheckTest/Faults.csb", tables);
    EXPECT_TRUE(mentions(problems, "row_label", "required child is missing"));
    EXPECT_TRUE(mentions(problems, "good_text", "is not a Button"));
    EXPECT_TRUE(mentions(problems, "nobody", "required descendant is missing"));
    EXPECT_FALSE(mentions(problems, "good_button", "required"));
    EXPECT_FALSE(mentions(problems, "list", "required"));
    // row_label is required twice; the any-depth demand is met, so only the direct-child one may
    // be reported.
    EXPECT_FALSE(mentions(problems, "row_label", "required descendant"));
}

TEST(LayoutChecker, AnExceptionLetsOneNodeOffOneRule) {
    Tables tables;
    // The fields are file, node, rule, reason and the place the row came from. This row names the
    // rule the node really breaks, so its report disappears.
    tables.exceptions.push_back({"CheckTest/Faults.csb", "small_button", "touch", "why", "test"});
    tables.exceptions.push_back(
        {"CheckTest/Faults.csb", "tiny_text", "touch", "wrong rule", "test"});
    // An exception for a node the layout does not hold is itself a problem, which keeps outdated
    // rows from lingering unseen.
    tables.exceptions.push_back({"CheckTest/Faults.csb", "ghost", "text", "stale", "test"});
    const auto problems = check("CheckTest/Faults.csb", tables);
    EXPECT_FALSE(mentions(problems, "small_button", "touch target"));
    EXPECT_TRUE(mentions(problems, "tiny_text", "text size")) << "the other rule still holds";
    EXPECT_TRUE(mentions(problems, "ghost", "names no node"));
}

TEST(LayoutChecker, FilesThatAreNotLayoutsAreReported) {
    // Exactly one problem each: a file that cannot be read as a layout gives a single report, not
    // a string of follow-up ones.
    EXPECT_EQ(check("CheckTest/NotJson.csb", Tables{}).size(), 1u);
    EXPECT_EQ(check("CheckTest/Absent.csb", Tables{}).size(), 1u);
}

TEST(LayoutChecker, TableLinesMustHaveTheirFieldsAndExceptionsAReason) {
    const std::string dir = ::testing::TempDir() + "layout_check_tables/";
    std::filesystem::create_directories(dir + "required");
    std::ofstream(dir + "required/a.tsv")
        << "# comment\n\nPublic/Layer.csb\tFileNode_1\tNode\tchild\n"
        << "Public/Layer.csb\tBtn_LOG\tButton\n"               // three fields
        << "Public/Layer.csb\tBtn_LOG\tButton\tsomewhere\n"    // bad place
        << "Public/Layer.csb\tBtn_LOG\tWidgetThing\tchild\n";  // unknown kind
    // A reason made only of spaces counts as missing.
    std::ofstream(dir + "exceptions.tsv")
        << "Public/Layer.csb\tIcon\ttouch\tdrawn inside its tab\n"
        << "Public/Layer.csb\tIcon\ttext\t  \n"              // no reason
        << "Public/Layer.csb\tIcon\tcolour\tsome reason\n";  // bad rule
    const Tables tables = layout_check::readTables(dir + "required", dir + "exceptions.tsv");
    EXPECT_EQ(tables.required.size(), 1u);
    EXPECT_EQ(tables.exceptions.size(), 1u);
    // Three bad lines in the required table and two in the exceptions. The comment and the blank
    // line count neither as rows nor as errors, and a bad line does not stop the good ones from
    // being read.
    EXPECT_EQ(tables.errors.size(), 5u) << ::testing::PrintToString(tables.errors);
    std::filesystem::remove_all(dir);
}

// CheckTest/Margins.csb: a row keeps the margin, one reaches past it, one
// ends short of it, and a hidden one is not judged.
TEST(LayoutChecker, RowsKeepOneRightMargin) {
    Tables tables;
    // Rows of "list" must end at x = 688. The faulty ones end at 704, which is 16 too far, and at
    // 660, which is 28 short.
    tables.margins.push_back({"CheckTest/Margins.csb", "list", 688, "test"});
    const auto problems = check("CheckTest/Margins.csb", tables);
    EXPECT_TRUE(mentions(problems, "wide_toggle", "reaches x = 704, past the right margin 688"));
    EXPECT_TRUE(mentions(problems, "wide_row", "end at x = 704, not on the right margin"));
    EXPECT_TRUE(mentions(problems, "short_row", "end at x = 660, not on the right margin"));
    // Two of the three lines are about x = 704: wide_toggle and wide_row are each reported by
    // name.
    EXPECT_EQ(problems.size(), 3U) << ::testing::PrintToString(problems);
    // Without the table row the file is fine.
    EXPECT_TRUE(check("CheckTest/Margins.csb", Tables{}).empty());
}
}  // namespace
