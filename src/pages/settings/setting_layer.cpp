#include "pages/settings/setting_layer.h"

#include <string_view>

#include "app/layout_root.h"
#include "app/scene_control.h"
#include "engine/widgets/scroll_view.h"
#include "pages/lists/animal_lists_layer.h"
#include "pages/lists/list_check_layer.h"
#include "pages/reader/reader_infos.h"
#include "pages/settings/faq_layer.h"
#include "pages/settings/language_layer.h"
#include "pages/settings/log_tools_layer.h"
#include "pages/settings/sessions_layer.h"
#include "views/items_node.h"
#include "views/my_scroll_view.h"

namespace {

SettingLayer* instance = nullptr;

constexpr float kRowHeight = 100.0f;
constexpr float kListMargin = 10.0f;

// A new page of `T` each time, opened over the settings page.
template <class T>
void openNewPage() {
    if (T* page = loadLayoutRoot<T>(T::kLayoutFile)) {
        SceneControl::getInstance()->jumpToLayer(page);
    }
}

}  // namespace

SettingLayer* SettingLayer::getInstance() {
    return loadSingletonPage(instance, kLayoutFile);
}

void SettingLayer::initCsbNode() {
    RFLayer::initCsbNode();

    auto* list = childNamed<engine::ScrollView>("ScrollView_1");
    if (list == nullptr) {
        return;
    }
    MyScrollView::resetSize(list);
    // Drags that start on a row scroll the list.
    MyScrollView::setAllSwallowTouches(list, false);
    MyScrollView::resetPosWithItemHeight(list, kRowHeight, kListMargin);

    const struct {
        const char* name;
        ItemsNode::BtnBack action;
    } rows[] = {
        {"Language", [](engine::Node* /*sender*/) { openNewPage<LanguageLayer>(); }},
        {"FAQ", [](engine::Node* /*sender*/) { openNewPage<FAQLayer>(); }},
        // The entry is shown but leads nowhere yet.
        {"WebLink", [](engine::Node* /*sender*/) {}},
        {"scannerSetting",
         [](engine::Node* /*sender*/) {
             SceneControl::getInstance()->jumpToLayer(ReaderInfos::getInstance());
         }},
        {"LogTools", [](engine::Node* /*sender*/) { openNewPage<LogToolsLayer>(); }},
        {"Sessions", [](engine::Node* /*sender*/) { openNewPage<SessionsLayer>(); }},
        {"ListCheck", [](engine::Node* /*sender*/) { ListCheckLayer::open(); }},
        {"AnimalLists", [](engine::Node* /*sender*/) { openNewPage<AnimalListsLayer>(); }},
    };
    for (const auto& entry : rows) {
        auto* row = list->childNamed<ItemsNode>(entry.name);
        if (row == nullptr) {
            continue;
        }
        // An arrow promises another page: none on the entry that leads nowhere.
        if (engine::Node* arrow = row->getChildByName("BoardA_1")) {
            arrow->setVisible(std::string_view(entry.name) != "WebLink");
        }
        row->setBtnBack(entry.action);
    }
}
