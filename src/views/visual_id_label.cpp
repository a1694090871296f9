#include "views/visual_id_label.h"

#include <algorithm>
#include <string>

#include "engine/render/text_layout.h"
#include "engine/widgets/text.h"
#include "pages/lists/animal_lists.h"
#include "text/language_csv_reader.h"
#include "views/log_item.h"

namespace visual_id_label {

namespace {

// The design's smallest caption size.
constexpr float kSmallestFontSize = 24.0f;
constexpr const char* kAnimalFont = "Sans Bold";
// The mark is a caption: regular type, so it fits the same room.
constexpr const char* kMarkFont = "";
const engine::Color4B kAnimalColour{34, 40, 48, 255};
// The red of warnings, 4.5 : 1 on the row's white.
const engine::Color4B kNotOnListColour{198, 40, 40, 255};

float widthOf(const engine::Text& label, const std::string& text, float fontSize) {
    return engine::textMeasurer().lineWidth(text, label.getFontName(), fontSize);
}

// Drops the text's last character (a whole UTF-8 sequence).
void dropLast(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) {
            return;
        }
    }
}

// Smaller type first, down to the smallest caption size; then the end is
// cut off behind an ellipsis. The text never runs into the date.
void setFitted(engine::Text& label, std::string text, float baseSize) {
    const float room = label.getContentSize().width;
    float size = baseSize;
    const float width = widthOf(label, text, size);
    if (width > room && room > 0) {
        size = std::max(kSmallestFontSize, size * room / width);
    }
    if (widthOf(label, text, size) > room) {
        while (!text.empty() && widthOf(label, text + "…", size) > room) {
            dropLast(text);
        }
        text += "…";
    }
    label.setFontSize(size);
    label.setString(text);
}

}  // namespace

void fill(engine::Node* row, const TagData& tag) {
    auto* label = row != nullptr ? row->childNamed<engine::Text>(kLabel) : nullptr;
    if (label == nullptr) {
        return;
    }
    // The layout's size, kept across the reuse of row nodes.
    static constexpr float kBaseSize = 26.0f;
    AnimalLists* lists = AnimalLists::getInstance();
    const std::optional<AnimalLists::Match> match = lists->find(tag);
    const AnimalList* checked = lists->markedList();
    if (checked != nullptr) {
        const std::optional<tag_key::Key> key = tag_key::fromTag(tag);
        if (!key || checked->find(*key) == nullptr) {
            label->setVisible(true);
            label->setColor(kNotOnListColour);
            label->setFontName(kMarkFont);
            setFitted(*label,
                      LanguageCsvReader::getInstance()->getLanguageTextByID("ListCheck_NotOnList"),
                      kBaseSize);
            return;
        }
    }
    if (!match) {
        label->setVisible(false);
        return;
    }
    std::string text(match->visualId());
    const std::string_view name = match->name();
    if (!name.empty()) {
        text += text.empty() ? "" : " · ";
        text += name;
    }
    label->setVisible(!text.empty());
    label->setColor(kAnimalColour);
    label->setFontName(kAnimalFont);
    setFitted(*label, text, kBaseSize);
}

namespace {

// Listens while it exists; a child of the page that shows the rows.
class ListWatcher : public engine::Node {
  public:
    explicit ListWatcher(engine::Node* list) : list_(list) {
        listener_ = AnimalLists::getInstance()->listen([this] { refresh(); });
    }
    ~ListWatcher() override { AnimalLists::getInstance()->unlisten(listener_); }
    ListWatcher(const ListWatcher&) = delete;
    ListWatcher& operator=(const ListWatcher&) = delete;

  private:
    void refresh() {
        for (engine::Node* child : list_->getChildren()) {
            if (auto* row = dynamic_cast<LOGItem*>(child)) {
                fill(row, row->getTagData());
            }
        }
    }
    // The page holds the list and this watcher alike.
    engine::Node* list_;
    int listener_ = 0;
};

}  // namespace

void followLists(engine::Node* page, engine::Node* list) {
    if (page == nullptr || list == nullptr) {
        return;
    }
    if (auto* watcher = engine::createAutoreleased<ListWatcher>(list)) {
        page->addChild(watcher);
    }
}

}  // namespace visual_id_label
