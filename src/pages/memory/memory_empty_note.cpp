#include "pages/memory/memory_empty_note.h"

#include "engine/widgets/text.h"
#include "text/language_csv_reader.h"

namespace memory_empty_note {

namespace {

constexpr float kFontSize = 30.0f;
constexpr float kSideMargin = 64.0f;
// Dark grey on the light page: 6.8 : 1.
constexpr engine::Color4B kColour{84, 92, 100, 255};

}  // namespace

const char* textIdFor(const PageState& state) {
    if (state.rows > 0 || state.busy) {
        return nullptr;
    }
    if (!state.connected) {
        return kNoScannerId;
    }
    // Rows removed from the app only: the scanner still holds its records.
    return state.stored > 0 ? kRemovedId : kNoRecordsId;
}

engine::Text* addTo(engine::Node* page, const engine::Node* list) {
    if (page == nullptr || list == nullptr) {
        return nullptr;
    }
    auto* label = engine::Text::create("", "", kFontSize);
    if (label == nullptr) {
        return nullptr;
    }
    const engine::Size frame = list->getContentSize();
    label->setName(kName);
    label->setWrapWidth(frame.width - 2 * kSideMargin);
    label->setTextHorizontalAlignment(engine::TextHAlignment::Center);
    label->setColor(kColour);
    label->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
    // A little above the middle of the list, where the eye looks first.
    label->setPosition(list->getPositionX() + frame.width / 2,
                       list->getPositionY() + frame.height * 0.6f);
    label->setVisible(false);
    page->addChild(label, 1);
    return label;
}

void update(engine::Text* label, const PageState& state) {
    if (label == nullptr) {
        return;
    }
    const char* id = textIdFor(state);
    if (id == nullptr) {
        label->setVisible(false);
        return;
    }
    label->setString(LanguageCsvReader::getInstance()->getLanguageTextByID(id));
    label->setVisible(true);
}

}  // namespace memory_empty_note
