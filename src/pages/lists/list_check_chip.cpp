/*
 * Puts a button into the log's search bar that opens the check page, and keeps it in step with the
 * lists. attach() places the button by the field's full width and then adds a watcher node to the
 * same bar. The watcher listens to AnimalLists and on a change shows or hides the button, resizes
 * the field beside it and gives the button its accent look while a list is marked.
 */
#include "pages/lists/list_check_chip.h"

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "pages/lists/animal_lists.h"
#include "pages/lists/list_check_layer.h"
#include "text/language_csv_reader.h"

namespace list_check_chip {

namespace {

const engine::Color4B kInk{51, 51, 51, 255};
const engine::Color4B kOnAccent{255, 255, 255, 255};

// Lives in the bar, listens while it exists.
class ChipWatcher : public engine::Node {
  public:
    // The full width is taken here, before the first refresh() narrows the field; refresh()
    // computes from it, so repeated calls do not shrink the field further.
    ChipWatcher(engine::Node* field, engine::Button* chip)
        : field_(field), chip_(chip), fullWidth_(field->getContentSize().width) {
        listener_ = AnimalLists::getInstance()->listen([this] { refresh(); });
    }
    ~ChipWatcher() override { AnimalLists::getInstance()->unlisten(listener_); }
    // A copy would share the listener id, and its destructor would end the original's listening.
    ChipWatcher(const ChipWatcher&) = delete;
    ChipWatcher& operator=(const ChipWatcher&) = delete;

    void refresh() {
        AnimalLists* lists = AnimalLists::getInstance();
        const bool shown = !lists->lists().empty();
        const bool checking = lists->markedList() != nullptr;
        chip_->setVisible(shown);
        const float height = field_->getContentSize().height;
        // A field 600 wide becomes 600 - 128 - 8 = 464 while the button shows.
        field_->setContentSize({shown ? fullWidth_ - kWidth - kGap : fullWidth_, height});
        chip_->loadTextures(
            checking ? "images/btn_accent.png" : "images/btn_light.png",
            checking ? "images/btn_accent_pressed.png" : "images/btn_light_pressed.png", "");
        for (engine::Node* child : chip_->getChildren()) {
            if (auto* label = dynamic_cast<engine::Text*>(child)) {
                label->setString(
                    LanguageCsvReader::getInstance()->getLanguageTextByID("ListCheck_Chip"));
                label->setColor(checking ? kOnAccent : kInk);
            }
        }
    }

  private:
    // The bar holds the field, the chip and this watcher alike.
    engine::Node* field_;
    engine::Button* chip_;
    float fullWidth_;
    int listener_ = 0;
};

}  // namespace

void attach(engine::Node* bar, engine::Node* field) {
    if (bar == nullptr || field == nullptr || field->getParent() == nullptr) {
        return;
    }
    engine::Button* chip =
        engine::Button::create("images/btn_light.png", "images/btn_light_pressed.png");
    engine::Text* label = engine::Text::create();
    if (chip == nullptr || label == nullptr) {
        return;
    }
    chip->setName(kName);
    chip->setNineSlice(true);
    chip->setCapInsets({20, 20, 20, 20});
    const engine::Size size{kWidth, field->getContentSize().height};
    chip->setContentSize(size);
    // At the right end of the field's room, in the bar's space.
    engine::Node* slot = field->getParent();
    // The slot's position is taken as the field's lower left corner. With the slot at 20 and a
    // field 600 wide, right is 620 and the button spans 492 to 620, eight units past the narrowed
    // field's end at 484.
    const float right = slot->getPosition().x + field->getContentSize().width;
    chip->setAnchorPoint({0.5f, 0.5f});
    chip->setPosition(right - kWidth / 2, slot->getPosition().y + size.height / 2);
    label->setFontSize(24);
    label->setContentSize({kWidth - 8, size.height - 6});
    label->setWrapWidth(kWidth - 8);
    label->setTextHorizontalAlignment(engine::TextHAlignment::Center);
    label->setTextVerticalAlignment(engine::TextVAlignment::Center);
    label->setPosition(kWidth / 2, size.height / 2);
    chip->addChild(label);
    chip->addClickEventListener([](engine::Node* /*sender*/) { ListCheckLayer::open(); });
    bar->addChild(chip);
    if (auto* watcher = engine::createAutoreleased<ChipWatcher>(field, chip)) {
        bar->addChild(watcher);
        // The constructor only registers the listener, so the first state is set here.
        watcher->refresh();
    }
}

}  // namespace list_check_chip
