/*
 * Switches on the extra nodes of a tag row for a repeated read and for a fever. Both functions
 * find the nodes by name at each call and skip a missing one, so a layout with only some of them
 * still gets the rest. Nothing here switches a mark off again.
 */
#include "pages/log/log_row_marks.h"

#include <string>

#include "engine/string_format.h"
#include "engine/widgets/text.h"
#include "pages/log/log_texts.h"
#include "views/log_item.h"

namespace {

constexpr engine::Color4B kFeverRed{198, 40, 40, 255};

void show(engine::Node* parent, const char* name) {
    if (engine::Node* node = parent ? parent->getChildByName(name) : nullptr) {
        node->setVisible(true);
    }
}

}  // namespace

namespace log_row_marks {

void showRepeat(LOGItem* row, const ReadMark& mark) {
    // A first read leaves the row untouched, so callers need not check the mark beforehand.
    if (row == nullptr || !mark.isRepeat()) {
        return;
    }
    engine::Node* badge = row->getChildByName("Badge_repeat");
    if (badge != nullptr) {
        badge->setVisible(true);
        if (auto* count = badge->childNamed<engine::Text>("Text_repeat")) {
            count->setString(engine::formatString("%u\u00d7", mark.count));
        }
    }
    if (auto* first = row->childNamed<engine::Text>("Text_firstAt")) {
        first->setVisible(true);
        first->setString(log_texts::withValues(log_texts::text("RepeatFirstAt"),
                                               {repeat_text::clockOf(mark.firstAt)}));
    }
}

void showFever(LOGItem* row) {
    if (row == nullptr) {
        return;
    }
    show(row, "bg_fever");
    show(row, "Mark_fever");
    if (engine::Node* temperature = row->getChildByName("Node")) {
        for (const char* name : {"Text_temperture", "Text_temperture_type"}) {
            if (auto* text = temperature->childNamed<engine::Text>(name)) {
                text->setColor(kFeverRed);
                text->setFontName("Sans Bold");
            }
        }
        // The red mark takes the grey thermometer's place.
        if (engine::Node* reading = temperature->getChildByName("Text_temperture")) {
            // The thermometer is a child of the reading's text node, so it is looked up there;
            // hiding it leaves the reading visible.
            if (engine::Node* thermometer = reading->getChildByName("img_thermometer")) {
                thermometer->setVisible(false);
            }
        }
    }
}

}  // namespace log_row_marks
