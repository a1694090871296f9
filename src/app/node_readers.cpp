/*
 * Connects the names used in layout files to the reader objects of the app's own node classes. The
 * layout_root.h templates call this before each load, so whichever page loads first does the work
 * and later calls return at the flag. The main scene is loaded before its set-up calls this, so it
 * registers its own reader beforehand; the entry here then names the same reader again.
 */
#include "app/node_readers.h"

#include "app/main_scene.h"
#include "engine/layout/layout_loader.h"
#include "pages/lists/animal_lists_layer.h"
#include "pages/lists/list_check_layer.h"
#include "pages/log/log_layer.h"
#include "pages/memory/memory_scene.h"
#include "pages/memory/memory_top.h"
#include "pages/reader/bt_item.h"
#include "pages/reader/reader_infos.h"
#include "pages/reader/reader_layer.h"
#include "pages/settings/faq_layer.h"
#include "pages/settings/language_layer.h"
#include "pages/settings/log_tools_layer.h"
#include "pages/settings/sessions_layer.h"
#include "pages/settings/setting_layer.h"
#include "views/delete_warnning.h"
#include "views/input_view.h"
#include "views/loading.h"
#include "views/log_item.h"
#include "views/row_items.h"
#include "views/top_back.h"
#include "views/warnning_view.h"

namespace {

// One row of the table: the name without its suffix, which the loop below adds, and the reader to
// register under it.
struct ReaderEntry {
    const char* layoutName;
    engine::NodeReader* reader;
};

}  // namespace

void registerAppNodeReaders() {
    static bool registered = false;
    // The flag lasts for the process, so the table is built and walked only once.
    if (registered) {
        return;
    }
    // Set before the loop, so a call arriving while the registration runs returns at once.
    registered = true;
    // Layout names equal the class names except "Reader" (ReaderLayer) and
    // "LOG" (LOGLayer).
    const ReaderEntry table[] = {
        {"MainScene", MainScene::CsbReader::getInstance()},
        {"Reader", ReaderLayer::CsbReader::getInstance()},
        {"BTItem", BTItem::CsbReader::getInstance()},
        {"LOG", LOGLayer::CsbReader::getInstance()},
        {"LOGItem", LOGItem::CsbReader::getInstance()},
        {"SettingLayer", SettingLayer::CsbReader::getInstance()},
        {"LanguageLayer", LanguageLayer::CsbReader::getInstance()},
        {"FAQLayer", FAQLayer::CsbReader::getInstance()},
        {"LogToolsLayer", LogToolsLayer::CsbReader::getInstance()},
        {"SessionsLayer", SessionsLayer::CsbReader::getInstance()},
        {"ListCheckLayer", ListCheckLayer::CsbReader::getInstance()},
        {"AnimalListsLayer", AnimalListsLayer::CsbReader::getInstance()},
        {"WarnningView", WarnningView::CsbReader::getInstance()},
        {"DeleteWarnning", DeleteWarnning::CsbReader::getInstance()},
        {"ReaderInfos", ReaderInfos::CsbReader::getInstance()},
        {"MemoryScene", MemoryScene::CsbReader::getInstance()},
        {"MemoryTop", MemoryTop::CsbReader::getInstance()},
        {"TurnBtn", TurnBtn::CsbReader::getInstance()},
        {"EnableBtn", EnableBtn::CsbReader::getInstance()},
        {"SelectBtn", SelectBtn::CsbReader::getInstance()},
        {"Loading", Loading::CsbReader::getInstance()},
        {"InfoItem", InfoItem::CsbReader::getInstance()},
        {"TopBack", TopBack::CsbReader::getInstance()},
        {"InputView", InputView::CsbReader::getInstance()},
    };
    engine::LayoutLoader* loader = engine::LayoutLoader::getInstance();
    for (const ReaderEntry& entry : table) {
        // The suffix is added to every name, even one that already ends that way: "LOG" becomes
        // "LOGReader" and "Reader" becomes "ReaderReader".
        loader->registerReader(std::string(entry.layoutName) + "Reader", entry.reader);
    }
}
