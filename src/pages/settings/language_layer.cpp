/*
 * Sets up the language rows and carries a choice through to the stored type, the dimmed mark and
 * the labels of the running scene. A row's tag is its language type, which links click, mark and
 * stored value. Opening the page passes the current type through setLanguageType, so the marks are
 * right from the start; a click goes through choose, which also refills the information page.
 */
#include "pages/settings/language_layer.h"

#include "engine/director.h"
#include "engine/scene.h"
#include "engine/widgets/scroll_view.h"
#include "link/ble_handler.h"
#include "pages/reader/reader_infos.h"
#include "protocol/ble_receiver.h"
#include "text/language_csv_reader.h"
#include "views/my_scroll_view.h"
#include "views/row_items.h"

namespace {

constexpr float kRowHeight = 100.0f;
constexpr float kListMargin = 10.0f;

}  // namespace

engine::ScrollView* LanguageLayer::languageList() const {
    return childNamed<engine::ScrollView>("ScrollView_1");
}

void LanguageLayer::initCsbNode() {
    RFLayer::initCsbNode();
    engine::ScrollView* list = languageList();
    if (list != nullptr) {
        MyScrollView::resetSize(list);
        MyScrollView::resetPosWithItemHeight(list, kRowHeight, kListMargin);
    }

    LanguageCsvReader::getInstance();
    setLanguageType(static_cast<ZetLanguageType>(LanguageCsvReader::getLanguageType()));

    if (list == nullptr) {
        return;
    }
    for (engine::Node* child : list->getChildren()) {
        auto* row = dynamic_cast<SelectBtn*>(child);
        if (row == nullptr) {
            continue;
        }
        row->initCsbNode();
        // The tag is copied into the callback, while the page is held by plain pointer, so the
        // callback must not run once the page is gone.
        row->setBtnBack([this, type = row->getTag()](engine::Node* /*sender*/) {
            choose(static_cast<ZetLanguageType>(type));
        });
    }
}

void LanguageLayer::choose(ZetLanguageType type) {
    // Comes first, so that the page refilled below is built with the new language already set.
    setLanguageType(type);
    // The information page fills its rows by code: rebuild it in the new
    // language.
    const std::string uuid = BLEHandler::getInstance()->getConnectedUUID();
    const ScannerInfo record = *BLEReceiver::getInstance()->getScanner(uuid);
    if (ReaderInfos* infos = ReaderInfos::getInstance()) {
        infos->initWithScannerInfo(record);
    }
}

void LanguageLayer::setLanguageType(ZetLanguageType type) {
    // Has to precede resetLanguage below, which is given only the scene and not the language.
    LanguageCsvReader::setLanguageType(type);
    if (engine::ScrollView* list = languageList()) {
        for (engine::Node* row : list->getChildren()) {
            // The chosen language is the one dimmed.
            if (auto* mark = row->childNamed<engine::Widget>("Btn")) {
                mark->setBright(row->getTag() != static_cast<int>(type));
            }
        }
    }
    LanguageCsvReader::getInstance()->resetLanguage(
        engine::Director::getInstance()->getRunningScene());
}
