/*
 * Turns the keys of one layout description into calls on a node. A class name is looked up in a
 * fixed table to create the node; common keys are then applied to it, followed by those its actual
 * C++ type supports, found by dynamic_cast. For nearly all keys, a missing or wrongly typed value
 * makes no call and the node keeps what it had, which lets one description be laid over another.
 * Layout rules are only read into a value here and are applied elsewhere.
 */
#include "engine/layout/layout_properties.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/skeleton_node.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"

namespace engine {

using layout_json::Json;

namespace {

using ClassTable = std::map<std::string, std::function<Node*()>, std::less<>>;

// Built on the first call and shared after that. The keys are the exact, case-sensitive spellings
// used under "class". A class added here can be created, but its own keys are read only if
// applyClassProperties also handles its type.
const ClassTable& builtInClasses() {
    static const ClassTable kClasses = {
        {"Node", [] { return Node::create(); }},
        {"Layer", [] { return Layer::create(); }},
        {"Button", [] { return Button::create(); }},
        {"Text", [] { return Text::create(); }},
        {"ImageView", [] { return ImageView::create(); }},
        {"Sprite", [] { return Sprite::create(); }},
        {"LoadingBar", [] { return LoadingBar::create(); }},
        {"ScrollView", [] { return ScrollView::create(); }},
        {"TextField", [] { return TextField::create(); }},
        {"SkeletonNode", [] { return SkeletonNode::create(); }},
    };
    return kClasses;
}

}  // namespace

Node* createBuiltInNode(const std::string& className) {
    auto it = builtInClasses().find(className);
    return it == builtInClasses().end() ? nullptr : it->second();
}

// Creates nothing; a name known only to a registered reader gives false.
bool isBuiltInClass(const std::string& className) {
    return builtInClasses().count(className) != 0;
}

void applyNodeProperties(Node* node, const Json& d) {
    namespace j = layout_json;
    if (auto v = j::string(d, "name"))
        node->setName(*v);
    if (auto v = j::integer(d, "tag"))
        node->setTag(*v);
    if (auto v = j::vec2(d, "anchor"))
        node->setAnchorPoint(*v);
    if (auto v = j::size(d, "size"))
        node->setContentSize(*v);
    if (auto v = j::vec2(d, "position"))
        node->setPosition(*v);
    if (auto v = j::number(d, "rotation"))
        node->setRotation(*v);
    if (auto v = j::number(d, "scale"))
        node->setScale(*v);
    // Clamped before the cast, as converting a float outside the range of uint8_t is undefined:
    // 300 becomes 255, -5 becomes 0, and 127.9 is cut to 127.
    if (auto v = j::number(d, "opacity"))
        node->setOpacity(static_cast<std::uint8_t>(std::clamp(*v, 0.0f, 255.0f)));
    if (auto v = j::color(d, "color"))
        node->setColor(*v);
    if (auto v = j::boolean(d, "visible"))
        node->setVisible(*v);
    if (auto v = j::integer(d, "zOrder"))
        node->setLocalZOrder(*v);
}

namespace {

// Negative insets are raised to 0, so [-2, 4, 4, 4] gives 0, 4, 4, 4. Without four numbers there
// is no result, and the callers then leave the node's insets alone.
std::optional<CapInsets> capInsets(const Json& d) {
    auto v = layout_json::quad(d, "capInsets");
    if (!v) {
        return std::nullopt;
    }
    return CapInsets{std::max(0.0f, (*v)[0]), std::max(0.0f, (*v)[1]), std::max(0.0f, (*v)[2]),
                     std::max(0.0f, (*v)[3])};
}

void applyWidget(Widget* w, const Json& d) {
    namespace j = layout_json;
    if (auto v = j::boolean(d, "touchEnabled"))
        w->setTouchEnabled(*v);
    if (auto v = j::boolean(d, "enabled"))
        w->setEnabled(*v);
    if (auto v = j::boolean(d, "bright"))
        w->setBright(*v);
    if (auto v = j::boolean(d, "swallowTouches"))
        w->setSwallowTouches(*v);
}

void applyButton(Button* b, const Json& d) {
    namespace j = layout_json;
    auto normal = j::string(d, "normal");
    auto pressed = j::string(d, "pressed");
    auto disabled = j::string(d, "disabled");
    // All three images are set in one call, so a missing key is filled with the button's current
    // image. With only "pressed" given, the normal and disabled images stay as they are.
    b->loadTextures(normal.value_or(b->getNormalImage()), pressed.value_or(b->getPressedImage()),
                    disabled.value_or(b->getDisabledImage()));
    if (auto v = j::string(d, "dimmed"))
        b->setDimmedImage(*v);
    if (auto v = j::boolean(d, "nineSlice"))
        b->setNineSlice(*v);
    if (auto v = capInsets(d))
        b->setCapInsets(*v);
    if (auto v = j::string(d, "title"))
        b->setTitleText(*v);
    if (auto v = j::number(d, "titleFontSize"))
        b->setTitleFontSize(*v);
    if (auto v = j::string(d, "titleFontName"))
        b->setTitleFontName(*v);
    if (auto v = j::color(d, "titleColor"))
        b->setTitleColor(*v);
}

void applyText(Text* t, const Json& d) {
    namespace j = layout_json;
    if (auto v = j::string(d, "text"))
        t->setString(*v);
    if (auto v = j::number(d, "fontSize"))
        t->setFontSize(*v);
    if (auto v = j::string(d, "fontName"))
        t->setFontName(*v);
    if (auto v = j::number(d, "wrapWidth"))
        t->setWrapWidth(*v);
    static const std::map<std::string, TextHAlignment, std::less<>> kH = {
        {"left", TextHAlignment::Left},
        {"center", TextHAlignment::Center},
        {"right", TextHAlignment::Right}};
    static const std::map<std::string, TextVAlignment, std::less<>> kV = {
        {"top", TextVAlignment::Top},
        {"center", TextVAlignment::Center},
        {"bottom", TextVAlignment::Bottom}};
    // The word is looked up before at() is used, as at() throws on an unknown key. A word such as
    // "middle" therefore leaves the alignment unchanged.
    if (auto v = j::string(d, "hAlign"); v && kH.count(*v))
        t->setTextHorizontalAlignment(kH.at(*v));
    if (auto v = j::string(d, "vAlign"); v && kV.count(*v))
        t->setTextVerticalAlignment(kV.at(*v));
}

void applyTextField(TextField* t, const Json& d) {
    namespace j = layout_json;
    if (auto v = j::string(d, "text"))
        t->setString(*v);
    if (auto v = j::string(d, "placeholder"))
        t->setPlaceHolder(*v);
    if (auto v = j::integer(d, "maxLength"))
        t->setMaxLength(*v);
    if (auto v = j::number(d, "fontSize"))
        t->setFontSize(*v);
    if (auto v = j::string(d, "fontName"))
        t->setFontName(*v);
}

// An entry without a string "name" is skipped, and one without "loop" loops: an entry with only
// the name "idle" is added as a looping animation. Nothing the player already has is removed here.
void applySkeleton(SkeletonNode* s, const Json& d) {
    const Json* animations = layout_json::member(d, "animations");
    if (!animations || !animations->is_array()) {
        return;
    }
    for (const Json& animation : *animations) {
        if (auto name = layout_json::string(animation, "name")) {
            s->getAnimationPlayer()->addAnimation(
                *name, layout_json::boolean(animation, "loop").value_or(true));
        }
    }
}

}  // namespace

void applyClassProperties(Node* node, const Json& d) {
    namespace j = layout_json;
    // Separate tests and not an else chain, since one node can match several types: a button that
    // is also a widget takes the widget keys first and then its own.
    if (auto* w = dynamic_cast<Widget*>(node)) {
        applyWidget(w, d);
    }
    if (auto* b = dynamic_cast<Button*>(node)) {
        applyButton(b, d);
    }
    if (auto* t = dynamic_cast<Text*>(node)) {
        applyText(t, d);
    }
    if (auto* i = dynamic_cast<ImageView*>(node)) {
        if (auto v = j::string(d, "image"))
            i->setImage(*v);
        if (auto v = j::boolean(d, "nineSlice"))
            i->setNineSlice(*v);
        if (auto v = capInsets(d))
            i->setCapInsets(*v);
    }
    if (auto* bar = dynamic_cast<LoadingBar*>(node)) {
        if (auto v = j::string(d, "image"))
            bar->setImage(*v);
        if (auto v = j::number(d, "percent"))
            bar->setPercent(*v);
        // Names the side the bar starts from; any other word keeps the current direction.
        if (auto v = j::string(d, "direction")) {
            if (*v == "left")
                bar->setDirection(LoadingBar::Direction::LeftToRight);
            else if (*v == "right")
                bar->setDirection(LoadingBar::Direction::RightToLeft);
        }
    }
    if (auto* s = dynamic_cast<ScrollView*>(node)) {
        if (auto v = j::size(d, "innerSize"))
            s->setInnerContainerSize(*v);
        if (auto v = j::boolean(d, "bounce"))
            s->setBounceEnabled(*v);
    }
    if (auto* t = dynamic_cast<TextField*>(node)) {
        applyTextField(t, d);
    }
    if (auto* s = dynamic_cast<SkeletonNode*>(node)) {
        applySkeleton(s, d);
    }
    if (auto* layer = dynamic_cast<Layer*>(node)) {
        if (auto v = j::color(d, "backgroundColor"))
            layer->setBackgroundColor(*v);
    }
}

// No result means there is no usable "layout" object, while an empty object gives a rule with
// nothing set. Margins stay optional because 0 and absent differ: a left of 0 holds the node at
// the parent's left edge, while an absent left, without a stretch, leaves x to the right margin or
// to the position already set. appliedForParentSize stays empty, so refreshLayout passes over the
// rule until doLayout has applied it once.
std::optional<LayoutRule> readLayoutRule(const Json& d) {
    namespace j = layout_json;
    const Json* layout = j::member(d, "layout");
    if (!layout || !layout->is_object()) {
        return std::nullopt;
    }
    LayoutRule rule;
    rule.left = j::number(*layout, "left");
    rule.right = j::number(*layout, "right");
    rule.top = j::number(*layout, "top");
    rule.bottom = j::number(*layout, "bottom");
    rule.stretchWidth = j::boolean(*layout, "stretchWidth").value_or(false);
    rule.stretchHeight = j::boolean(*layout, "stretchHeight").value_or(false);
    rule.percentWidth = j::number(*layout, "percentWidth");
    rule.percentHeight = j::number(*layout, "percentHeight");
    return rule;
}

}  // namespace engine
