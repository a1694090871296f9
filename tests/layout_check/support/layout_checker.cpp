/*
 * Checks layout files through two views: their JSON text and the node tree the engine loads from
 * it. readTables turns the tab-separated tables into rows, and checkFile runs a FileCheck over one
 * layout with them. The JSON walk looks for missing files, fonts and classes; a later walk pairs
 * JSON entries with nodes and records their scales, which the contrast check needs. Problems are
 * gathered as text and end the run early only when there is no file, no JSON object or no tree.
 * Readers of custom classes must be registered before the tables are read.
 */
#include "layout_check/support/layout_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <typeinfo>

#include "engine/draw_order.h"
#include "engine/file_utils.h"
#include "engine/layout/json_values.h"
#include "engine/layout/layout_loader.h"
#include "engine/layout/layout_properties.h"
#include "engine/node.h"
#include "engine/render/image_size.h"
#include "engine/render/text_layout.h"
#include "engine/scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/skeleton_node.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "layout_check/support/contrast.h"

namespace layout_check {

namespace {

using engine::Node;
using engine::layout_json::Json;

// An empty field between two tabs is kept, but one after a last tab is not: "a<TAB><TAB>b" gives
// three fields, "a<TAB>b<TAB>" gives two. The field counts tested in readTables rest on this.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

// Calls `row` with the fields of every line that is not blank or a comment.
void readTsv(const std::string& path, Tables& tables,
             const std::function<void(const std::vector<std::string>&, const std::string&)>& row) {
    std::ifstream in(path);
    if (!in) {
        tables.errors.push_back(path + ": cannot be read");
        return;
    }
    std::string line;
    // Skipped lines are counted as well, so the number in a message is the line's number in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Without this, a table with Windows line ends would have "child\r" as its last field, and
        // the comparisons in readTables would refuse it.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        row(splitTabs(line),
            std::filesystem::path(path).filename().string() + ":" + std::to_string(number));
    }
}

// Sprite is left out because hasBuiltInKind has no entry for it. A row that asks for it therefore
// goes the custom way and needs a registered "SpriteReader".
bool isBuiltInKind(const std::string& kind) {
    return engine::isBuiltInClass(kind) && kind != "Sprite";
}

// A cast also accepts derived classes, so a subclass of Button fits "Button", and "Node" fits
// whatever was found. A kind with no entry in the map fits nothing, so a new built-in class needs
// an entry here before a table can require it.
bool hasBuiltInKind(const Node* node, const std::string& kind) {
    static const std::map<std::string, std::function<bool(const Node*)>> kKinds = {
        {"Node", [](const Node*) { return true; }},
        {"Layer", [](const Node* n) { return dynamic_cast<const engine::Layer*>(n) != nullptr; }},
        {"Button", [](const Node* n) { return dynamic_cast<const engine::Button*>(n) != nullptr; }},
        {"Text", [](const Node* n) { return dynamic_cast<const engine::Text*>(n) != nullptr; }},
        {"ImageView",
         [](const Node* n) { return dynamic_cast<const engine::ImageView*>(n) != nullptr; }},
        {"LoadingBar",
         [](const Node* n) { return dynamic_cast<const engine::LoadingBar*>(n) != nullptr; }},
        {"ScrollView",
         [](const Node* n) { return dynamic_cast<const engine::ScrollView*>(n) != nullptr; }},
        {"TextField",
         [](const Node* n) { return dynamic_cast<const engine::TextField*>(n) != nullptr; }},
        {"SkeletonNode",
         [](const Node* n) { return dynamic_cast<const engine::SkeletonNode*>(n) != nullptr; }},
    };
    auto it = kKinds.find(kind);
    return it != kKinds.end() && it->second(node);
}

// A custom kind is the class its reader makes.
bool hasCustomKind(const Node* node, const std::string& kind) {
    engine::NodeReader* reader = engine::LayoutLoader::getInstance()->findReader(kind + "Reader");
    if (!reader) {
        return false;
    }
    Node* sample = reader->createNode();
    // The types must be the same: unlike hasBuiltInKind, a class derived from the one the reader
    // makes does not fit.
    return sample && typeid(*sample) == typeid(*node);
}

// Goes depth first and returns the first match, so of two nodes with one name the earlier branch
// wins, even if its node lies deeper. `node` must not be null, and its own name is not compared.
Node* findDescendant(Node* node, const std::string& name) {
    for (Node* child : node->getChildren()) {
        if (child->getName() == name) {
            return child;
        }
        if (Node* found = findDescendant(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Holds the state of one run over one layout. It keeps references to the file name, the tables and
// the fonts, so these must outlive it; checkFile sees to that by building and running it in one
// expression.
class FileCheck {
  public:
    FileCheck(const std::string& file, const Tables& tables, engine::TextMeasurer& fonts)
        : file_(file), tables_(tables), fonts_(fonts) {}

    std::vector<std::string> run() {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string path = files->fullPathForFilename(file_);
        if (path.empty()) {
            problem("", "the file does not exist");
            return problems_;
        }
        // Must stay alive until the last check is done: declared_ keeps pointers into it, which
        // are good only while run is active.
        const Json document =
            Json::parse(files->getStringFromFile(path), nullptr, /*allow_exceptions=*/false);
        // With exceptions off, broken text gives a discarded value instead of a throw. Valid JSON
        // such as an array is refused too, as the walks below expect an object.
        if (document.is_discarded() || !document.is_object()) {
            problem("", "not a layout: the text is not a JSON object");
            return problems_;
        }
        // Comes before the tree is made, so missing pictures and classes are still reported when
        // the root cannot be created.
        checkReferences(document);
        Node* root = engine::LayoutLoader::getInstance()->createNode(file_);
        if (!root) {
            problem("", "gives no tree (its root cannot be made)");
            return problems_;
        }
        // Has to run before checkContrast, which skips nodes that are not in declared_; in the
        // other order no contrast would be judged. The scale starts at 1 because checkSizes
        // multiplies in the root's own.
        checkSizes(document, root, 1.0f);
        checkContrast(root);
        checkRequired(root);
        checkExceptions(root);
        checkMargins(root);
        return problems_;
    }

  private:
    const std::string& file_;
    const Tables& tables_;
    engine::TextMeasurer& fonts_;
    std::vector<std::string> problems_;
    // The nodes this file declares (not those of its nested files), with
    // their descriptions and scales.
    struct Declared {
        const Json* description = nullptr;
        float scale = 1;
    };
    std::map<const Node*, Declared> declared_;

    // Gives `file "node": what`, or `file: what` when the name is empty, as it is for problems of
    // the whole file and for unnamed nodes.
    void problem(const std::string& node, const std::string& what) {
        problems_.push_back(file_ + (node.empty() ? "" : " \"" + node + "\"") + ": " + what);
    }

    // Matches by name, not by node: one exception lets off all nodes of that name in the file, for
    // that rule alone. The file must be written in the table just as it is passed to checkFile.
    bool excepted(const std::string& name, const char* rule) const {
        return std::any_of(tables_.exceptions.begin(), tables_.exceptions.end(),
                           [&](const Exception& e) {
                               return e.file == file_ && e.name == name && e.rule == rule;
                           });
    }

    // The resources a node's own keys name, down the nodes of this file.
    void checkReferences(const Json& d) {
        namespace j = engine::layout_json;
        const std::string name = j::string(d, "name").value_or("");
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // A node that names a nested file is done after this test, so its own class, pictures,
        // fonts and children are not looked at here.
        if (auto nested = j::string(d, "file")) {
            if (files->fullPathForFilename(*nested).empty()) {
                problem(name, "nested file \"" + *nested + "\" does not exist");
            }
            return;  // its own nodes are checked with it
        }
        const std::string className = j::string(d, "class").value_or("Node");
        // A class "Foo" counts as registered when a reader named "FooReader" is found, the same
        // rule that readTables and hasCustomKind use.
        if (!engine::isBuiltInClass(className) &&
            !engine::LayoutLoader::getInstance()->findReader(className + "Reader")) {
            problem(name, "class \"" + className + "\" is neither built in nor registered");
        }
        for (const char* key : {"image", "normal", "pressed", "disabled", "dimmed"}) {
            auto picture = j::string(d, key);
            if (!picture || picture->empty()) {
                continue;
            }
            const std::string path = files->fullPathForFilename(*picture);
            if (path.empty()) {
                // A file that exists can still fail: its contents must give a size, so text saved
                // under a picture's name is reported as well.
                problem(name, std::string(key) + " picture \"" + *picture + "\" does not exist");
            } else if (!engine::readImageSize(files->getStringFromFile(path))) {
                problem(name, std::string(key) + " picture \"" + *picture +
                                  "\" is not a PNG or SVG with a size");
            }
        }
        for (const char* key : {"fontName", "titleFontName"}) {
            if (auto font = j::string(d, key); font && !fonts_.hasFont(*font)) {
                problem(name, "font \"" + *font + "\" does not exist");
            }
        }
        if (const Json* children = j::member(d, "children"); children && children->is_array()) {
            for (const Json& child : *children) {
                if (child.is_object()) {
                    checkReferences(child);
                }
            }
        }
    }

    // Judges the size after scaling: a button of 100 x 120 at scale 0.9 is 90 x 108, and its width
    // is under 96. One short side is enough for a problem. Scroll views are widgets but are passed
    // over.
    void checkTouch(const Node* node, float scale) {
        const auto* widget = dynamic_cast<const engine::Widget*>(node);
        if (!widget || dynamic_cast<const engine::ScrollView*>(node)) {
            return;
        }
        // A text field becomes an edit box of its size: a touch target too.
        const bool touchable =
            widget->isTouchEnabled() || dynamic_cast<const engine::TextField*>(node) != nullptr;
        if (!touchable || excepted(node->getName(), "touch")) {
            return;
        }
        const engine::Size& size = node->getContentSize();
        const float width = size.width * scale;
        const float height = size.height * scale;
        if (width < kSmallestTouchTarget || height < kSmallestTouchTarget) {
            std::ostringstream what;
            what << "touch target " << std::lround(width) << " x " << std::lround(height)
                 << " is under " << kSmallestTouchTarget << " x " << kSmallestTouchTarget;
            problem(node->getName(), what.str());
        }
    }

    // A button counts as text only while it has a title; other nodes without a font size of their
    // own are left alone. The size is judged after scaling: 30 at scale 0.75 is 22.5, under 24.
    void checkText(const Node* node, float scale) {
        float fontSize = 0;
        if (const auto* text = dynamic_cast<const engine::Text*>(node)) {
            fontSize = text->getFontSize();
        } else if (const auto* field = dynamic_cast<const engine::TextField*>(node)) {
            fontSize = field->getFontSize();
        } else if (const auto* button = dynamic_cast<const engine::Button*>(node);
                   button && !button->getTitleText().empty()) {
            fontSize = button->getTitleFontSize();
        } else {
            return;
        }
        if (fontSize * scale < kSmallestText && !excepted(node->getName(), "text")) {
            std::ostringstream what;
            what << "text size " << fontSize * scale << " is under " << kSmallestText;
            problem(node->getName(), what.str());
        }
    }

    // Walks the description and the tree together, so that only the nodes
    // this file declares are judged here (a nested file's, in that file).
    void checkSizes(const Json& d, Node* node, float parentScale) {
        // Scales multiply on the way down: a child at 0.5 under a parent at 0.8 is judged at 0.4.
        const float scale = parentScale * node->getScale();
        // Recorded before the return for nested files, so the node that holds a nested file is
        // judged here, while the nodes inside it are not and never enter declared_.
        declared_[node] = Declared{&d, scale};
        checkTouch(node, scale);
        checkText(node, scale);
        if (engine::layout_json::string(d, "file")) {
            return;
        }
        const Json* children = engine::layout_json::member(d, "children");
        if (!children || !children->is_array()) {
            return;
        }
        // A copy from which matched nodes are taken out, so a node is paired once. Two children
        // both named "Item" pair up in order, instead of both descriptions landing on the first
        // node.
        std::vector<Node*> unmatched = node->getChildren();
        for (const Json& child : *children) {
            if (!child.is_object()) {
                continue;
            }
            auto name = engine::layout_json::string(child, "name");
            auto it = std::find_if(unmatched.begin(), unmatched.end(), [&](const Node* n) {
                // A description without a name pairs with a node whose name is empty.
                return n->getName() == name.value_or("");
            });
            if (it == unmatched.end()) {
                continue;  // left out when loading, or named by its nested file
            }
            Node* match = *it;
            unmatched.erase(it);
            checkSizes(child, match, scale);
        }
    }

    // The world rectangle of a node's content box (rotation left aside).
    static engine::Rect worldBox(const Node* node) {
        const engine::Size& size = node->getContentSize();
        const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2{0, 0});
        const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2{size.width, size.height});
        // The two corners may come out swapped when a node is flipped by a negative scale. With
        // a.x = 300 and b.x = 200 the box starts at 200 and is 100 wide, so containsPoint still
        // gets a positive size.
        return engine::Rect{{std::min(a.x, b.x), std::min(a.y, b.y)},
                            {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
    }

    // Gives a colour only when the node is fully opaque. With any transparency the colour seen
    // would depend on what lies below, so callers take no value as "cannot judge" and not as a
    // problem.
    static std::optional<Rgb> solidTint(const Node* node) {
        const engine::Color4B& c = node->getColor();
        if (c.a != 255 || node->getOpacity() != 255) {
            return std::nullopt;
        }
        return Rgb{c.r, c.g, c.b};
    }

    // The picture a node paints its box with, if it paints one.
    static const std::string* paintedPicture(const Node* node) {
        if (const auto* image = dynamic_cast<const engine::ImageView*>(node)) {
            return &image->getImage();
        }
        if (const auto* button = dynamic_cast<const engine::Button*>(node)) {
            return &button->getCurrentImage();
        }
        return nullptr;
    }

    // The colour behind the middle of `order[index]`: the last box drawn
    // before it there. Unknown when that box is see-through or its colour
    // cannot be read; marks drawn in SVG are not grounds.
    static std::optional<Rgb> groundOf(const std::vector<Node*>& order, std::size_t index) {
        const engine::Rect box = worldBox(order[index]);
        const engine::Vec2 middle{box.origin.x + box.size.width / 2,
                                  box.origin.y + box.size.height / 2};
        // Goes from the node drawn just before this one back to the first, so the nearest picture
        // decides. The test comes before the decrement, so index 0 runs no round and the unsigned
        // counter does not wrap inside the loop.
        for (std::size_t j = index; j-- > 0;) {
            const Node* candidate = order[j];
            const std::string* picture = paintedPicture(candidate);
            if (picture == nullptr || picture->empty() ||
                !worldBox(candidate).containsPoint(middle)) {
                continue;
            }
            const PictureColours colours = pictureColours(*picture);
            // An icon in one colour is passed over and the search goes on below it. A PNG with a
            // see-through middle has neither mark nor fill, so it does not pass here and ends the
            // search at the next test.
            if (colours.mark && !colours.fill) {
                continue;
            }
            const std::optional<Rgb> tint = solidTint(candidate);
            if (!colours.fill || !tint) {
                // Stops instead of looking further down: an unknown box covers the point, so a
                // colour found below it would not be the one seen.
                return std::nullopt;
            }
            return tinted(*colours.fill, *tint);
        }
        return std::nullopt;
    }

    void judge(const Node* node, const char* what, const Rgb& colour, const Rgb& ground,
               double least) {
        const double ratio = contrastRatio(colour, ground);
        // The small allowance keeps a ratio that equals the limit, but for rounding in floating
        // point, from being reported.
        if (ratio + 1e-9 < least && !excepted(node->getName(), "contrast")) {
            std::ostringstream text;
            text.setf(std::ios::fixed);
            text.precision(2);
            text << what << " (" << colour.r << ", " << colour.g << ", " << colour.b << ") on ("
                 << ground.r << ", " << ground.g << ", " << ground.b << ") is " << ratio
                 << " : 1, under " << least << " : 1";
            problem(node->getName(), text.str());
        }
    }

    // Takes the size after scaling: 50 at scale 0.9 is 45 and needs 3 : 1, while 40 at the same
    // scale is 36 and needs 4.5 : 1.
    static double textContrastFor(float fontSize) {
        return fontSize >= kLargeText ? kLargeTextContrast : kTextContrast;
    }

    // Text, marks and control edges against what is behind them, where the
    // layout tells both colours (nodes shown at load; code may show more).
    void checkContrast(Node* root) {
        // Holds the visible nodes of nested files as well. They are not judged, but they stay in
        // the list because groundOf may find one of them behind a node that is.
        const std::vector<Node*> order = engine::visibleNodesInDrawingOrder(root);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Node* node = order[i];
            const auto declared = declared_.find(node);
            if (declared == declared_.end()) {
                continue;
            }
            const std::optional<Rgb> ground = groundOf(order, i);
            const std::optional<Rgb> tint = solidTint(node);
            // An unknown colour on either side ends the check of this node without a message, so
            // no problem here does not mean enough contrast.
            if (!ground || !tint) {
                continue;
            }
            const float scale = declared->second.scale;
            if (const auto* text = dynamic_cast<const engine::Text*>(node)) {
                judge(node, "text", *tint, *ground, textContrastFor(text->getFontSize() * scale));
            } else if (const auto* image = dynamic_cast<const engine::ImageView*>(node)) {
                // Only pictures with a mark colour are compared; a PNG gives a fill and an edge
                // but no mark, so it acts as a ground and is not judged itself.
                if (auto mark = pictureColours(image->getImage()).mark) {
                    judge(node, "mark", tinted(*mark, *tint), *ground, kGraphicContrast);
                }
            } else if (const auto* button = dynamic_cast<const engine::Button*>(node)) {
                checkButton(button, *declared->second.description, *tint, *ground, scale);
            } else if (dynamic_cast<const engine::TextField*>(node) != nullptr) {
                // It becomes an edit box on the field picture.
                if (auto edge = pictureColours("button.png").edge) {
                    judge(node, "field edge", *edge, *ground, kGraphicContrast);
                }
            }
        }
    }

    // Judges the pictures of a button's states one by one, each in two steps: the edge against
    // what is behind the button, then the title against the button's own fill. A button can thus
    // give several problems, and a single "contrast" exception on its name covers them all.
    void checkButton(const engine::Button* button, const Json& description, const Rgb& tint,
                     const Rgb& ground, float scale) {
        const struct {
            const std::string& picture;
            const char* what;
            bool titled;  // a disabled title is let off, as text of a disabled control is
        } states[] = {
            {button->getNormalImage(), "button edge", true},
            {button->getDimmedImage(), "dimmed button edge", true},
            {button->getDisabledImage(), "disabled button edge", false},
        };
        // A description that gives a titleColor counts as having a title even while the text is
        // empty, so the colours are judged although no title is shown yet.
        const bool hasTitle = !button->getTitleText().empty() ||
                              engine::layout_json::member(description, "titleColor") != nullptr;
        for (const auto& state : states) {
            if (state.picture.empty()) {
                continue;
            }
            const PictureColours colours = pictureColours(state.picture);
            if (colours.edge) {
                judge(button, state.what, tinted(*colours.edge, tint), ground, kGraphicContrast);
            }
            const engine::Color4B& title = button->getTitleColor();
            // The title is compared as it is, while the fill under it takes the node's tint. A
            // fill that cannot be told, or a title that is not opaque, leaves the pair unjudged.
            if (state.titled && hasTitle && colours.fill && title.a == 255) {
                judge(button, "title", Rgb{title.r, title.g, title.b}, tinted(*colours.fill, tint),
                      textContrastFor(button->getTitleFontSize() * scale));
            }
        }
    }

    void checkRequired(Node* root) {
        for (const RequiredNode& row : tables_.required) {
            if (row.file != file_) {
                continue;
            }
            // A row marked "child" is looked up among the root's direct children only, so a node
            // that has moved into a sub-panel is reported as missing even though its name still
            // exists in the tree.
            Node* found =
                row.directChild ? root->getChildByName(row.name) : findDescendant(root, row.name);
            if (!found) {
                problem(row.name, std::string("required ") +
                                      (row.directChild ? "child" : "descendant") + " is missing (" +
                                      row.where + ")");
                continue;
            }
            // readTables has already refused kinds that are neither built in nor registered, so a
            // failure here speaks of the node found and not of a misspelt table.
            const bool fits = isBuiltInKind(row.kind) ? hasBuiltInKind(found, row.kind)
                                                      : hasCustomKind(found, row.kind);
            if (!fits) {
                problem(row.name, "is not a " + row.kind + " (" + row.where + ")");
            }
        }
    }

    // Everything drawn that is narrower than the page, shown or not.
    static bool narrowerThanPage(const Node* node, float pageWidth) {
        return node->getContentSize().width < pageWidth - 0.5f;
    }
    // In world units, so the positions and scales of the parents are in it: a node that starts at
    // x = 200, 100 wide at a total scale of 1.5, ends at 350.
    static float rightEdge(const Node* node) {
        return node->convertToWorldSpace(engine::Vec2{node->getContentSize().width, 0}).x;
    }
    // A row's values and controls: its labels but the caption, its buttons
    // and its chevron.
    static bool isValueOrControl(const Node* node) {
        // Tested first, because a caption is usually a Text and would otherwise pass the cast
        // below.
        if (node->getName() == "Caption") {
            return false;
        }
        return dynamic_cast<const engine::Text*>(node) != nullptr ||
               dynamic_cast<const engine::Button*>(node) != nullptr ||
               node->getName() == "BoardA_1";
    }
    // Visits the shown nodes below `node`.
    static void forShown(Node* node, const std::function<void(Node*)>& visit) {
        for (Node* child : node->getChildren()) {
            if (child->isVisible()) {
                visit(child);
                forShown(child, visit);
            }
        }
    }

    void checkMargins(Node* root) {
        const float pageWidth = root->getContentSize().width;
        for (const RightMargin& m : tables_.margins) {
            if (m.file != file_) {
                continue;
            }
            Node* container = findDescendant(root, m.container);
            // Rows of a scroll view sit in its inner container, so the search moves there. The
            // cast of a null container gives null, which leaves a missing one to the test below.
            if (auto* list = dynamic_cast<engine::ScrollView*>(container)) {
                container = list->getInnerContainer();
            }
            if (container == nullptr) {
                problem(m.container, "margin container is missing (" + m.where + ")");
                continue;
            }
            for (Node* row : container->getChildren()) {
                if (!row->isVisible()) {
                    continue;
                }
                // Far left of any real edge, so the first value or control replaces it. A row with
                // children but no value or control that counts keeps it, and is reported as off
                // the margin.
                float rightMost = -1e9f;
                // Does two jobs for a node: reports it when it passes the margin, and moves
                // rightMost when it is a value or control. Full-width nodes leave before both, so
                // they cannot set the row's end.
                const auto judge = [&](Node* node) {
                    if (!narrowerThanPage(node, pageWidth)) {
                        return;
                    }
                    const float right = rightEdge(node);
                    // With a margin of 1000, an edge at 1000.4 passes and one at 1000.6 is
                    // reported.
                    if (right > m.right + 0.5f) {
                        std::ostringstream what;
                        what << "in \"" << row->getName() << "\" reaches x = " << std::lround(right)
                             << ", past the right margin " << m.right;
                        problem(node->getName(), what.str());
                    }
                    if (isValueOrControl(node)) {
                        rightMost = std::max(rightMost, right);
                    }
                };
                judge(row);
                forShown(row, judge);
                // A child of the container that has no children of its own, such as a plain line,
                // need only stay inside the margin; it does not have to end on it. rightMost is
                // complete only after both calls above.
                const bool isRow = !row->getChildren().empty();
                if (isRow && std::fabs(rightMost - m.right) > 0.5f) {
                    std::ostringstream what;
                    what << "row's values and controls end at x = " << std::lround(rightMost)
                         << ", not on the right margin " << m.right;
                    problem(row->getName(), what.str());
                }
            }
        }
    }

    void checkExceptions(Node* root) {
        for (const Exception& e : tables_.exceptions) {
            // The root is compared separately because findDescendant looks only below it. An
            // exception left behind after its node was renamed or removed is reported here. Nodes
            // that come from nested files also count as found.
            if (e.file == file_ && root->getName() != e.name && !findDescendant(root, e.name)) {
                problem(e.name, "exception names no node of the file (" + e.where + ")");
            }
        }
    }
};

}  // namespace

// Bad lines go into `errors` and reading goes on, so one pass shows all of them; a line that is
// refused adds no row. The caller has to look at `errors`, as the checks in this file do not.
Tables readTables(const std::string& requiredDir, const std::string& exceptionsFile) {
    Tables tables;
    std::vector<std::filesystem::path> tableFiles;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(requiredDir, error)) {
        if (entry.path().extension() == ".tsv") {
            tableFiles.push_back(entry.path());
        }
    }
    // The order in which a directory is listed is not fixed; sorting keeps rows and messages the
    // same from run to run.
    std::sort(tableFiles.begin(), tableFiles.end());
    for (const auto& path : tableFiles) {
        readTsv(
            path.string(), tables,
            [&](const std::vector<std::string>& f, const std::string& where) {
                // The count is tested first, so the fields are not read on a line that is too
                // short.
                if (f.size() != 4 || f[0].empty() || f[1].empty() || f[2].empty() ||
                    (f[3] != "child" && f[3] != "descendant")) {
                    tables.errors.push_back(where +
                                            ": want file, node name, kind, child|descendant");
                    return;
                }
                if (!isBuiltInKind(f[2]) &&
                    !engine::LayoutLoader::getInstance()->findReader(f[2] + "Reader")) {
                    tables.errors.push_back(where + ": kind \"" + f[2] +
                                            "\" is neither a built-in class nor a registered one");
                    return;
                }
                tables.required.push_back(RequiredNode{f[0], f[1], f[2], f[3] == "child", where});
            });
    }
    const std::filesystem::path marginsFile =
        std::filesystem::path(exceptionsFile).parent_path() / "margins.tsv";
    // This table may be absent without an error, while an exceptions file that cannot be opened is
    // reported by readTsv.
    if (std::filesystem::exists(marginsFile))
        readTsv(marginsFile.string(), tables,
                [&](const std::vector<std::string>& f, const std::string& where) {
                    char* end = nullptr;
                    const float right = f.size() == 3 ? std::strtof(f[2].c_str(), &end) : 0;
                    // The whole field must be a number: "950" is taken, "950px" stops at the "p"
                    // and is refused. `end` is still null when the count is wrong, so the count
                    // has to be tested before `*end`.
                    if (f.size() != 3 || f[0].empty() || f[1].empty() || end == f[2].c_str() ||
                        *end != '\0') {
                        tables.errors.push_back(where + ": want file, container, right x");
                        return;
                    }
                    tables.margins.push_back(RightMargin{f[0], f[1], right, where});
                });
    readTsv(exceptionsFile, tables,
            [&](const std::vector<std::string>& f, const std::string& where) {
                if (f.size() != 4 || f[0].empty() || f[1].empty() ||
                    (f[2] != "touch" && f[2] != "text" && f[2] != "contrast")) {
                    tables.errors.push_back(where +
                                            ": want file, node name, touch|text|contrast, reason");
                    return;
                }
                // Catches a reason made of blanks. A line that ends right after its third tab has
                // only three fields and is refused by the count above.
                if (f[3].find_first_not_of(" \t") == std::string::npos) {
                    tables.errors.push_back(where + ": an exception needs a reason");
                    return;
                }
                tables.exceptions.push_back(Exception{f[0], f[1], f[2], f[3], where});
            });
    return tables;
}

std::vector<std::string> layoutFiles(const std::string& resourceDir) {
    std::vector<std::string> files;
    std::error_code error;
    const std::filesystem::path base(resourceDir);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".csb") {
            // Paths are made relative and given forward slashes on every platform: below "res",
            // the file "res/ui/Main.csb" becomes "ui/Main.csb". The file columns of the tables
            // must use this same form, as they are compared as plain text.
            files.push_back(entry.path().lexically_relative(base).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Problems come in the order the checks find them, not sorted. An empty list means nothing was
// reported, which includes colours that could not be told.
std::vector<std::string> checkFile(const std::string& file, const Tables& tables,
                                   engine::TextMeasurer& fonts) {
    return FileCheck(file, tables, fonts).run();
}

}  // namespace layout_check
