/*
 * Shows the imported lists as rows and lets the user check or remove them. showLists() is the one
 * place where rows are made: it throws the old ones away and builds them from AnimalLists, first
 * for initCsbNode() and then for the listener registered there. Removing therefore does not touch
 * a row directly: askToRemove() puts a dialog on the main scene, its answer changes AnimalLists,
 * and that change comes back through the listener.
 */
#include "pages/lists/animal_lists_layer.h"

#include <functional>
#include <vector>

#include "app/main_scene.h"
#include "engine/layout/layout_loader.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "pages/lists/animal_lists.h"
#include "pages/lists/import_report.h"
#include "pages/lists/list_check_layer.h"
#include "pages/log/session_store.h"
#include "pages/result_dialogs.h"
#include "text/language_csv_reader.h"
#include "views/items_node.h"
#include "views/my_scroll_view.h"
#include "views/row_items.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace {

constexpr float kListMargin = 10.0f;
constexpr int kDialogZOrder = 2;

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

// Does nothing if the row has no such item. The action is kept in the button and runs on a later
// tap, so it must own what it uses.
void onAction(engine::Node* row, const char* name, std::function<void()> action) {
    if (auto* button = row->childNamed<ItemsNode>(name)) {
        if (auto* turn = dynamic_cast<TurnBtn*>(button)) {
            turn->initCsbNode();
        }
        button->setBtnBack([action = std::move(action)](engine::Node* /*sender*/) { action(); });
    }
}

// Just 1 takes the singular text; 0 goes through the pattern as 25 does.
std::string countText(std::size_t animals) {
    return animals == 1 ? text("Lists_OneAnimal")
                        : import_report::fill(text("Lists_Animals"), {std::to_string(animals)});
}

// "25 animals · imported 2026-12-26 14:05"; a list stored before the time
// was kept says only its count.
std::string detailText(const AnimalList& list) {
    std::string detail = countText(list.size());
    if (list.importedAt() > 0) {
        detail += " \u00b7 " + import_report::fill(text("Lists_ImportedAt"),
                                                   {session_store::defaultName(list.importedAt())});
    }
    return detail;
}

std::string columnsText(const AnimalList& list) {
    std::string names;
    for (const std::string& header : list.headers()) {
        // A blank header is written as a dash, so names is empty only before the first column:
        // "Breed", "", "Sex" gives "Breed, –, Sex".
        if (!names.empty()) {
            names += ", ";
        }
        names += header.empty() ? "\u2013" : header;
    }
    return import_report::fill(text("Lists_Columns"), {names});
}

}  // namespace

AnimalListsLayer::~AnimalListsLayer() {
    // The listener holds this page's pointer, so it must be gone before the page is.
    AnimalLists::getInstance()->unlisten(listener_);
}

engine::ScrollView* AnimalListsLayer::rows() const {
    return childNamed<engine::ScrollView>("ScrollView_1");
}

void AnimalListsLayer::initCsbNode() {
    RFLayer::initCsbNode();
    if (engine::ScrollView* list = rows()) {
        MyScrollView::resetSize(list);
    }
    // A list dropped on the window while the page is open shows at once.
    listener_ = AnimalLists::getInstance()->listen([this] { showLists(); });
    // The listener reports only later changes, so the first rows are built here.
    showLists();
}

void AnimalListsLayer::showLists() {
    engine::ScrollView* list = rows();
    if (list == nullptr) {
        return;
    }
    list->removeAllChildren();
    auto* loader = engine::LayoutLoader::getInstance();
    const std::vector<AnimalList>& lists = AnimalLists::getInstance()->lists();
    // Newest import first, as the lookup prefers it.
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
        engine::Node* row = loader->createNode(kListRow);
        if (row == nullptr) {
            continue;
        }
        // A copy, since the row's callbacks outlive this loop and the list it reads from may be
        // removed before a tap.
        const std::string name = it->name();
        row->setName("List_" + name);
        view_helpers::setLabelText(row, "Text_ListName", name);
        view_helpers::setLabelText(row, "Text_ListDetail", detailText(*it));
        view_helpers::setLabelText(row, "Text_ListColumns", columnsText(*it));
        onAction(row, "Act_Check", [name] { ListCheckLayer::open(name); });
        onAction(row, "Act_Remove", [this, name] { askToRemove(name); });
        list->addChild(row);
    }
    // These calls are handed the filled list, so they come after the loop.
    LanguageCsvReader::getInstance()->resetLanguageInsert(list);
    MyScrollView::setAllSwallowTouches(list, false);
    MyScrollView::resetPosWithItemHeight(list, kRowHeight, kListMargin);
    // Set either way, so a rebuild after the first import clears the hint.
    view_helpers::setLabelText(this, "Text_Empty", lists.empty() ? text("Lists_Empty") : "");
}

void AnimalListsLayer::askToRemove(const std::string& name) {
    const AnimalList* list = AnimalLists::getInstance()->findList(name);
    if (list == nullptr) {
        return;
    }
    WarnningView* confirmation = WarnningView::createWarnningView(kConfirmLayout);
    if (confirmation == nullptr) {
        return;
    }
    confirmation->setTitle(text("Lists_RemoveTitle"));
    confirmation->setInfo(
        import_report::fill(text("Lists_RemoveInfo"), {name, countText(list->size())}));
    confirmation->setCancelText(text("Cancel"));
    view_helpers::setButtonTitle(confirmation, "Btn_Delete", text("Lists_Remove"));
    view_helpers::placeAtWindowCentre(confirmation);
    // The page may be gone when the answer comes; the lists' listeners
    // build the rows again, here and on the log and memory pages.
    confirmation->callBack = [name](bool confirmed) {
        // A cancelled dialog stops at the first test: nothing is removed and no failure is shown.
        if (confirmed && !AnimalLists::getInstance()->removeList(name)) {
            result_dialogs::showFailure();
        }
    };
    // On the main scene, not on the page, so the question outlives the page.
    MainScene::getInstance()->addChild(confirmation, kDialogZOrder);
}
