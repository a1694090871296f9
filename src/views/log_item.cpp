/*
 * Builds a tag row from its layout, fills it from a `TagData` and keeps its tick in step with the
 * list. The list's `showRow` drives the order: `setShowPosition`, `initTagDatas`, `startSelect`,
 * then `selectIt`, because the earlier steps clear the select box. The lit state of "btnSelect" is
 * the row's own idea of being selected; the list keeps the tick by row index, so it outlasts this
 * node. A tap flips both and then tells the log page.
 */
#include "views/log_item.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/director.h"
#include "engine/layout/layout_loader.h"
#include "engine/render/text_layout.h"
#include "engine/string_format.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"
#include "link/frame_codec.h"
#include "pages/log/log_layer.h"
#include "views/my_scroll_view.h"
#include "views/visual_id_label.h"

namespace {

// A null parent gives null, so the result of a failed child lookup can be passed straight in, as
// `initTagDatas` does with "Node".
engine::Text* textNamed(const engine::Node* parent, const char* name) {
    return parent ? parent->childNamed<engine::Text>(name) : nullptr;
}

engine::Widget* widgetNamed(const engine::Node* parent, const char* name) {
    return parent ? parent->childNamed<engine::Widget>(name) : nullptr;
}

void showChild(const engine::Node* parent, const char* name, bool visible) {
    if (engine::Node* node = parent ? parent->getChildByName(name) : nullptr) {
        node->setVisible(visible);
    }
}

void setText(const engine::Node* parent, const char* name, const std::string& text) {
    if (engine::Text* label = textNamed(parent, name)) {
        label->setString(text);
    }
}

const char* typeText(int tagType) {
    switch (tagType) {
        // Types 1 and 2 read the same here; only the temperature shown for type 2 tells them apart
        // on the row.
        case 1:
        case 2:
            return "FDX-B";
        case 3:
            return "FDX-A";
        default:
            return "";
    }
}

// A stored record may claim any length; only the 8 number bytes exist.
int numberLength(const TagData& tag) {
    return std::clamp(tag.numberLength, 0, static_cast<int>(sizeof(tag.number)));
}

// Between the record number and the tag number.
constexpr float kColumnGap = 12.0f;

float textWidth(const engine::Text& label, const std::string& text) {
    return engine::textMeasurer().lineWidth(text, label.getFontName(), label.getFontSize());
}

// The tag number keeps its x on every row; a record number wider than its
// column (six digits and more in the app's font) gets a font size that fits.
void fitRecordNumber(engine::Text* number, const engine::Node* digit) {
    if (digit == nullptr) {
        return;
    }
    const float room = digit->getPositionX() - kColumnGap - number->getPositionX();
    const float width = textWidth(*number, number->getString());
    if (room > 0 && width > room) {
        // Text width grows about in proportion to the font size: with room 120, width 150 and size
        // 30, the new size is 30 * 120 / 150 = 24.
        number->setFontSize(number->getFontSize() * room / width);
    }
}

}  // namespace

LOGItem* LOGItem::createLOGItem() {
    engine::Node* root = engine::LayoutLoader::getInstance()->createNode(kLayoutFile);
    // The cast also gives null when the layout's root is some other node type, so callers must
    // check the result.
    auto* item = dynamic_cast<LOGItem*>(root);
    if (item) {
        item->initCsbNode();
    }
    return item;
}

engine::Size LOGItem::getSize() {
    return engine::Size{engine::Director::getInstance()->getWinSize().width, kRowHeight};
}

void LOGItem::initCsbNode() {
    const engine::Node* bg = getChildByName("bg");
    const float height = bg ? bg->getContentSize().height : kRowHeight;
    setContentSize(engine::Size{engine::Director::getInstance()->getWinSize().width, height});
    startSelect(false);
}

void LOGItem::initTagDatas(TagData tag, MyScrollView* list) {
    tag_ = tag;
    list_ = list;

    // `showPosition_` is read here, so `setShowPosition` has to be called before the row is
    // filled.
    showChild(this, "img_gps", showPosition_);
    showChild(this, "Text_gps", showPosition_);
    // The sign moves into the letter: longitude -0.1278 and latitude 51.5074 give "0.12780W,
    // 51.50740N". Zero counts as E and N.
    setText(this, "Text_gps",
            engine::formatString("%.5f%c, %.5f%c", std::fabs(tag.longitude),
                                 tag.longitude >= 0 ? 'E' : 'W', std::fabs(tag.latitude),
                                 tag.latitude >= 0 ? 'N' : 'S'));

    setText(this, "Text_type", typeText(tag.tagType));
    visual_id_label::fill(this, tag);
    setText(this, "Text_digit", charToString(tag.number, numberLength(tag)));
    setText(this, "Text_count", engine::formatString("%d", tag.rowNumber));
    setText(this, "Text_date",
            engine::formatString("20%02d/%02d/%02d", tag.year, tag.month, tag.day));
    setText(this, "Text_time",
            engine::formatString("%02d:%02d:%02d", tag.hour, tag.minute, tag.second));

    const engine::Node* temperature = getChildByName("Node");
    const bool hasTemperature = tag.tagType == 2;
    showChild(temperature, "Text_temperture", hasTemperature);
    showChild(temperature, "Text_temperture_type", hasTemperature);
    if (hasTemperature) {
        // The unit picks only the letter; the number is shown as stored, without conversion.
        setText(temperature, "Text_temperture_type", tag.temperatureUnit == 1 ? "F" : "C");
        setText(temperature, "Text_temperture", engine::formatString("%.1f", tag.temperature));
    }

    // One number per row where one says it all, and the tag number at the
    // same place on every row: a row without a record number leaves that
    // column empty instead of pulling the tag number into it.
    const bool hasRecordNumber = tag.recordNumber >= 1;
    if (engine::Text* number = textNamed(this, "Text_number")) {
        number->setVisible(hasRecordNumber);
        if (hasRecordNumber) {
            number->setString(engine::formatString("%d", tag.recordNumber));
            fitRecordNumber(number, getChildByName("Text_digit"));
        }
    }
    // Record 7 on row 7 hides the row number, record 7 on row 12 shows both, and record 0 leaves
    // only the row number.
    showRowNumber_ = !hasRecordNumber || tag.rowNumber != tag.recordNumber;
    showChild(this, "Text_count", showRowNumber_);

    if (engine::Widget* select = widgetNamed(this, "btnSelect")) {
        select->setVisible(false);
        select->setBright(false);
    }
}

void LOGItem::startSelect(bool on) {
    if (engine::Widget* select = widgetNamed(this, "btnSelect")) {
        select->setVisible(on);
        if (on) {
            // Entering selection mode clears the tick on the box but not in the list, so a stored
            // tick must be put back afterwards with `selectIt`.
            select->setBright(false);
        }
    }
    showChild(this, "bg", !on);
    showChild(this, "bg_select", on);
    // Leaving selection mode must not bring back a row number that `initTagDatas` hid as a
    // duplicate.
    showChild(this, "Text_count", !on && showRowNumber_);
}

void LOGItem::markNew(bool on) {
    showChild(this, "img_new", on);
}

bool LOGItem::isMarkedNew() const {
    const engine::Node* mark = getChildByName("img_new");
    return mark != nullptr && mark->isVisible();
}

void LOGItem::selectIt(bool on) {
    if (engine::Widget* select = widgetNamed(this, "btnSelect")) {
        select->setBright(on);
    }
    if (list_) {
        // While `showRow` is still building the row, the list finds no index for this node, so
        // only the box changes.
        if (const std::optional<std::size_t> row = list_->getRowIndexByNode(this)) {
            list_->setRowSelected(*row, on);
        }
    }
}

bool LOGItem::isSelected() const {
    const engine::Widget* select = widgetNamed(this, "btnSelect");
    return select && select->isBright();
}

engine::Node::ClickCallback LOGItem::onLocateClickCallback(const std::string& callbackName) {
    if (callbackName == "onSelect") {
        // The handler holds a plain `this`, so it must not be called after the row is destroyed.
        return [this](engine::Node* /*sender*/) { onTap(); };
    }
    return nullptr;
}

void LOGItem::onTap() {
    const LOGLayer* log = LOGLayer::getInstance();
    if (log && log->getDraggedMark()) {
        return;
    }
    selectIt(!isSelected());
    if (LOGLayer* page = LOGLayer::getInstance()) {
        // The list already holds the new tick by now, so the page can count from it.
        page->selectionCountChanged();
    }
}
