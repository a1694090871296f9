#pragma once

#include <string>
#include <vector>

namespace engine {
class TextMeasurer;
}

// Checks layout files against what the app needs of them (their nodes) and
// the design rules (touch targets and text sizes).
namespace layout_check {

inline constexpr float kSmallestTouchTarget = 96;
inline constexpr float kSmallestText = 24;

// A node the app finds by name: in `file`, a node `name` of `kind` (a
// built-in class or a custom layout name), a child of the root or anywhere
// below it.
struct RequiredNode {
    std::string file;
    std::string name;
    std::string kind;
    bool directChild = false;
    std::string where;  // table and line, for messages
};

// A node let off one rule ("touch", "text" or "contrast"), with the reason why.
struct Exception {
    std::string file;
    std::string name;
    std::string rule;
    std::string reason;
    std::string where;
};

// A list whose rows keep one right margin: in `file`, below the node
// `container`, nothing narrower than the page reaches past `right` (x in
// design units), and each row's right-most value or control ends on it.
struct RightMargin {
    std::string file;
    std::string container;
    float right = 0;
    std::string where;
};

struct Tables {
    std::vector<RequiredNode> required;
    std::vector<Exception> exceptions;
    std::vector<RightMargin> margins;
    // Lines that could not be read.
    std::vector<std::string> errors;
};

// Every *.tsv in `requiredDir` (lines "file<TAB>name<TAB>kind<TAB>child|descendant"),
// the exceptions file (lines "file<TAB>name<TAB>touch|text<TAB>reason") and,
// beside it, "margins.tsv" (lines "file<TAB>container<TAB>right x");
// '#' starts a comment, blank lines are skipped.
Tables readTables(const std::string& requiredDir, const std::string& exceptionsFile);

// Layout files (*.csb) below `resourceDir`, as resource paths, sorted.
std::vector<std::string> layoutFiles(const std::string& resourceDir);

// The problems of one layout file (a resource path), one line each: not a
// layout, an unknown class, a missing nested file, picture or font, a
// missing or wrong required node, a touch target or text too small without
// an exception, text under 4.5 : 1 (3 : 1 from 40 units) or a mark or
// control edge under 3 : 1 against what is behind it where the colours are
// known, an exception that names no node of the file.
std::vector<std::string> checkFile(const std::string& file, const Tables& tables,
                                   engine::TextMeasurer& fonts);

}  // namespace layout_check
