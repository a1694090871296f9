/*
 * Runs the tag log page: it loads the stored records into a scrolling list, appends live tags, and
 * lets the user select, delete and export rows. A long log shows its newest rows first and takes
 * in the older ones a batch per frame, so code that needs the whole log calls finishLoading before
 * anything else. The storedLogUnreadable flag then stops deleting, exporting and rewriting the
 * log. Selection mode has no flag of its own, it is the visibility of allButton, and MainScene's
 * isWaiting holds back the header's actions while a dialog or a deletion is pending.
 */
#include "pages/log/log_layer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log/log.h"
#include "engine/settings_store.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "pages/log/log_field_tools.h"
#include "pages/log/shown_rows_export.h"
#include "pages/log/stored_log.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/memory_scene.h"
#include "pages/memory/share_file.h"
#include "pages/memory/spreadsheet_share.h"
#include "pages/result_dialogs.h"
#include "pages/save_notice.h"
#include "protocol/ble_receiver.h"
#include "text/fill_text.h"
#include "text/language_csv_reader.h"
#include "views/export_choice.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"
#include "views/new_rows_pill.h"
#include "views/page_list.h"
#include "views/view_helpers.h"
#include "views/visual_id_label.h"
#include "views/warnning_view.h"

namespace {

// The list sits between the header band and the tab bar.
// The "N new" pill: centred, just below the header, above the rows.
constexpr float kPillGap = 24.0f;
constexpr int kPillZOrder = 5;

// Collects the row nodes the list holds at the moment, passing over its other children. Rows off
// screen may have no node, so callers that change the selection also tell the list itself.
std::vector<LOGItem*> shownRows(MyScrollView* list) {
    std::vector<LOGItem*> rows;
    for (engine::Node* child : list->getChildren()) {
        if (auto* row = dynamic_cast<LOGItem*>(child)) {
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace

LOGLayer::LOGLayer() = default;
namespace {
// The page that registered last for live tags, or null. It is not owned.
LOGLayer* liveTagPage = nullptr;
}  // namespace

LOGLayer::~LOGLayer() {
    // Cleared only if it still points here, so that destroying an old page does not undo the
    // registration of a newer one.
    if (liveTagPage == this) {
        liveTagPage = nullptr;
    }
}

LOGLayer* LOGLayer::receivingLiveTags() {
    return liveTagPage;
}

LOGLayer* LOGLayer::getInstance() {
    static LOGLayer* instance = nullptr;
    return loadSingletonPage(instance, kLayoutFile);
}

void LOGLayer::initCsbNode() {
    RFLayer::initCsbNode();

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // The list comes first: the pill, the touch listener and the field tools below all use it.
    list = page_list::addTo(this);
    list->setOrder(1);
    visual_id_label::followLists(this, list);

    emptyNotice = getChildByName("Label_EmptyLog");
    unreadableNotice = getChildByName(kUnreadableNotice);

    newRowsPill = NewRowsPill::create([this] { list->scrollToTop(); });
    if (newRowsPill != nullptr) {
        // Half the pill's height is taken off as well, because the position is that of its centre
        // and the gap is measured to its top edge.
        newRowsPill->setPosition(window.width / 2, window.height - page_list::kHeaderHeight -
                                                       kPillGap - NewRowsPill::kHeight / 2);
        addChild(newRowsPill, kPillZOrder);
        list->setUnseenRowsBack([this](int count) { newRowsPill->setCount(count); });
    }

    engine::Node* top = getChildByName("TOP");
    if (top != nullptr) {
        sendButton = top->childNamed<engine::Button>("Btn_send");
        deleteButton = top->childNamed<engine::Button>("Btn_delete");
        allButton = top->childNamed<engine::Button>("Btn_All");
        exitSelectionButton = top->childNamed<engine::Button>("Btn_ExitSelection");
        selectedLabel = top->childNamed<engine::Text>("Label_Selected");
    }
    if (exitSelectionButton != nullptr) {
        exitSelectionButton->addClickEventListener(
            [this](engine::Node* /*sender*/) { onExitSelectionPressed(); });
    }
    if (allButton != nullptr) {
        // Hidden means not selecting, so the page starts in normal mode.
        allButton->setVisible(false);
        allButton->setBright(false);
        allButton->addClickEventListener([this](engine::Node* /*sender*/) { onAllPressed(); });
    }
    if (sendButton != nullptr) {
        sendButton->addClickEventListener([this](engine::Node* /*sender*/) { onSendPressed(); });
    }
    if (deleteButton != nullptr) {
        deleteButton->addClickEventListener(
            [this](engine::Node* /*sender*/) { onDeletePressed(); });
    }
    list->addTouchEventListener(
        [this](engine::Node* /*sender*/, engine::Widget::TouchEventType type) {
            onListTouch(static_cast<int>(type));
        });
    // The field tools are attached before the log is read, since loading reports its rows to them,
    // and live tags are listened for last, so that none arrives before the stored rows have been
    // started on.
    fieldTools = std::make_unique<LogFieldTools>();
    fieldTools->attach(this, list);
    // The filter works on row positions in the whole log, so the older rows must be in before it
    // opens.
    fieldTools->setBeforeFilterBack([this] { finishLoading(); });

    initDataFromFile();
    listenForLiveTags();
}

void LOGLayer::listenForLiveTags() {
    liveTagPage = this;
    BLEReceiver::getInstance()->setTagDatBack(
        [this](std::string /*uuid*/, TagData tag) { onLiveTag(tag); });
}

void LOGLayer::initDataFromFile() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    // The count is taken before the read, so a change afterwards means the store rebuilt its file
    // during it. The read is repeated once at most.
    const std::size_t recoveries = store->recoveryCount();
    loadStoredRows();
    // The read met damage and the store rebuilt its file: the rebuilt log
    // is the one to show.
    if (storedLogUnreadable && store->recoveryCount() != recoveries) {
        // Reset here because the newest-first path returns without touching the flag; a stale true
        // would make the page refuse a log that was read well.
        storedLogUnreadable = false;
        loadStoredRows();
    }
}

void LOGLayer::loadStoredRows() {
    const std::size_t count = stored_log::storedCount();
    // If the newest rows cannot be read, this falls through to the whole read below, which then
    // decides whether the log is unreadable.
    if (count > kLoadWholeUpTo && startLoadingNewestFirst(count)) {
        return;
    }
    if (fieldTools) {
        fieldTools->loadStarting(count);
    }
    // Straight from the store's pieces into the list, so that a long log is
    // held once, in its rows, and never whole on the way.
    list->reserveTagItems(stored_log::storedCount());
    const bool whole =
        stored_log::readInBatches(nextRowNumber, [this](const std::vector<TagData>& tags) {
            list->addItems(tags, LOGItem::getSize(), false, true);
            if (fieldTools) {
                fieldTools->rowsLoaded(tags);
            }
        });
    storedLogUnreadable = !whole;
    if (!whole) {
        // The rows read before the fault would pass for the whole log, so
        // the page shows none (and says the log is unreadable).
        list->clearTagItems();
    } else {
        // Moved on only after a full read, so a repeated read numbers its rows from the same
        // start. With 1 as the next number and 250 rows read, the next live tag gets 251.
        nextRowNumber += static_cast<int>(list->getTagItemCount());
    }
    if (fieldTools) {
        fieldTools->loadFinished();
    }
    updateEmptyNotice();
}

bool LOGLayer::startLoadingNewestFirst(std::size_t count) {
    // The subtraction is unsigned, so count must be at least kFirstRows. For example, with 1000
    // records and 50 first rows, first is 950, and the rows shown at once are numbered from
    // nextRowNumber + 950, leaving room for the older ones.
    const std::size_t first = count - kFirstRows;
    if (!stored_log::readRange(first, kFirstRows, nextRowNumber + static_cast<int>(first),
                               newestTags)) {
        newestTags.clear();
        return false;
    }
    list->addItems(newestTags, LOGItem::getSize(), false, true);
    // olderCount is the goal the batches work towards. newestTags is kept until they are done,
    // because the field tools are given the tags oldest first.
    olderCount = first;
    list->beginOlderRows(first);
    if (fieldTools) {
        fieldTools->olderRowsComing();
    }
    loadingOlder = true;
    firstBatchWaits = true;
    updateEmptyNotice();
    // Every frame until the older rows are in; touches go on meanwhile.
    schedule([this](float /*dt*/) { loadOlderBatch(); }, 0, engine::Scheduler::kRepeatForever, 0,
             kLoadTimerKey);
    return true;
}

// One step of the long load, run by the frame timer or in a loop by finishLoading. Progress is not
// counted here: the list's own number of older rows says where the next batch starts.
void LOGLayer::loadOlderBatch() {
    if (!loadingOlder) {
        return;
    }
    // The frame the page first shows in draws its newest rows and nothing
    // more: the older ones start on the next.
    if (firstBatchWaits) {
        firstBatchWaits = false;
        return;
    }
    const std::size_t done = list->getOlderRowCount();
    if (done == 0 && fieldTools) {
        // The field tools take their room (a slot per record) with the
        // first older rows: before the first frame it cost as much as the
        // rest of that frame.
        fieldTools->loadStarting(olderCount + newestTags.size());
    }
    // The last batch takes what is left: 950 older rows at 400 a frame come in as 400, 400 and
    // 150. The difference cannot wrap, since loading ends as soon as the list has olderCount older
    // rows.
    const std::size_t count = std::min(kRowsPerFrame, olderCount - done);
    // One batch's room for every batch: a fresh megabyte or two a frame
    // costs page faults, and stays with the allocator once freed.
    std::vector<TagData>& tags = olderBatch;
    // nextRowNumber stays at its starting value during the whole load, so adding a record's
    // position gives its final row number in any batch.
    if (!stored_log::readRange(done, count, nextRowNumber + static_cast<int>(done), tags,
                               olderBytes)) {
        olderRowsUnreadable();
        return;
    }
    list->addOlderRows(tags, LOGItem::getSize(), false, true);
    if (fieldTools) {
        fieldTools->rowsLoaded(tags);
    }
    if (list->getOlderRowCount() < olderCount) {
        return;
    }
    // Cleared before the hooks below run, so that a finishLoading called from one of them returns
    // at once.
    loadingOlder = false;
    unschedule(kLoadTimerKey);
    // The newest tags were shown first but are reported last, which completes the oldest-first
    // order and the number of records announced to loadStarting.
    if (fieldTools) {
        fieldTools->rowsLoaded(newestTags);
    }
    // This needs the size of newestTags, so it has to stay above the line that empties it.
    nextRowNumber += static_cast<int>(olderCount + newestTags.size());
    newestTags = {};
    olderBatch = {};
    olderBytes = {};
    list->showOlderRows();
    if (fieldTools) {
        fieldTools->loadFinished();
    }
    updateEmptyNotice();
}

// Gives up a long load after a failed batch. The timer is stopped and both the older rows and the
// newest ones already shown are taken away. The field tools still hear that loading is over, or
// they would go on waiting for rows.
void LOGLayer::olderRowsUnreadable() {
    // As a log that cannot be read whole reads: no rows.
    loadingOlder = false;
    unschedule(kLoadTimerKey);
    list->dropOlderRows();
    newestTags = {};
    olderBatch = {};
    olderBytes = {};
    list->clearTagItems();
    // Set before updateEmptyNotice, which picks the notice by this flag.
    storedLogUnreadable = true;
    if (fieldTools) {
        fieldTools->loadFinished();
    }
    updateEmptyNotice();
}

// Brings in the remaining rows within the call, without waiting for frames. The loop ends because
// a turn adds rows, uses up the first-frame wait or gives the load up. It may therefore leave
// storedLogUnreadable set, which callers must check after it and not before.
void LOGLayer::finishLoading() {
    while (loadingOlder) {
        loadOlderBatch();
    }
}

// The two notices exclude each other, and neither shows while the list has rows. Call this after a
// change to the row count or to storedLogUnreadable.
void LOGLayer::updateEmptyNotice() {
    const bool empty = list->getTagItemCount() == 0;
    if (emptyNotice != nullptr) {
        emptyNotice->setVisible(empty && !storedLogUnreadable);
    }
    if (unreadableNotice != nullptr) {
        unreadableNotice->setVisible(empty && storedLogUnreadable);
    }
}

// True means the caller must stop. isWaiting is left set, so further presses on delete or send
// return early until it is cleared.
bool LOGLayer::refuseUnreadableLog() {
    if (!storedLogUnreadable) {
        return false;
    }
    MainScene::getInstance()->isWaiting = true;
    result_dialogs::showMessage(kUnreadableNotice);
    return true;
}

// A tag that is stored arms the notice again: three failures in a row show one notice, and a
// failure after the next success shows another.
void LOGLayer::writeToFile(TagData tag) {
    if (unsaved.store(tag)) {
        toldUnsaved = false;
    } else {
        tellUnsavedOnce();
    }
}

void LOGLayer::tellUnsavedOnce() {
    if (!toldUnsaved) {
        toldUnsaved = true;
        save_notice::show(save_notice::What::TagsNotSaved, save_notice::storeHadNoRoom());
    }
}

// True when nothing is left to save, which includes having had nothing to begin with. A failure
// shows no notice here, so telling the user is up to the caller.
bool LOGLayer::retryUnsaved() {
    if (unsaved.empty()) {
        return true;
    }
    if (!unsaved.flush()) {
        return false;
    }
    toldUnsaved = false;
    return true;
}

// Copies the tags in list order, filtered or not. Before the page is built there is no list and
// the result is empty.
std::vector<TagData> LOGLayer::rowTags() const {
    std::vector<TagData> tags;
    if (list == nullptr) {
        return tags;
    }
    tags.reserve(list->getTagItemCount());
    for (const TagItem& item : list->getTagItems()) {
        tags.push_back(item.tag);
    }
    return tags;
}

void LOGLayer::saveDataWithScrollviewList(MyScrollView* rows) {
    // While a long log is coming in, the list lacks its older rows and must not be taken for the
    // whole log. This call can also find the log unreadable, hence the check right after it.
    finishLoading();
    if (storedLogUnreadable) {
        // The rows lack the records that could not be read: writing them
        // would replace those records for good.
        return;
    }
    if (rows == list) {
        if (!unsaved.storeWholeList()) {
            // Over the delete's success message, which no longer holds.
            result_dialogs::closeBusyAndMessage();
            save_notice::show(save_notice::What::DeleteNotSaved, save_notice::storeHadNoRoom());
            // The notice just shown covers this failure, so the next live tag that cannot be
            // stored does not bring up a second one.
            toldUnsaved = true;
        } else {
            toldUnsaved = false;
        }
        return;
    }
    std::vector<TagData> tags;
    tags.reserve(rows->getTagItemCount());
    for (const TagItem& item : rows->getTagItems()) {
        tags.push_back(item.tag);
    }
    // For a list other than the page's own, its rows replace the whole stored log.
    if (!stored_log::replace(tags)) {
        save_notice::show(save_notice::What::DeleteNotSaved, save_notice::storeHadNoRoom());
    }
}

// Because the button is the state, code that enters or leaves selection mode must change its
// visibility before calling anything that asks here.
bool LOGLayer::isSelecting() const {
    return allButton != nullptr && allButton->isVisible();
}

void LOGLayer::onLiveTag(TagData tag) {
    // The older rows come first: nextRowNumber moves past them only when they are in, and a row
    // added earlier would get a number already taken.
    finishLoading();
    tag.rowNumber = nextRowNumber++;
    list->addItem(tag, LOGItem::getSize(), isSelecting(), true);
    if (fieldTools) {
        fieldTools->liveRowAdded();
    }
    updateEmptyNotice();
    // Storing comes after showing, so a read that cannot be saved still appears in the log, and
    // the user is told.
    writeToFile(tag);
    if (MemoryScene* memory = MemoryScene::getInstance()) {
        memory->readNewTag(tag);
    }
}

// The same button serves several steps: outside selection mode a press enters it, with nothing
// ticked a press leaves it, and with rows ticked it asks for confirmation.
void LOGLayer::onDeletePressed() {
    finishLoading();
    MainScene* scene = MainScene::getInstance();
    if (scene->isWaiting) {
        return;
    }
    if (refuseUnreadableLog()) {
        return;
    }
    const std::vector<LOGItem*> rows = shownRows(list);
    if (rows.empty()) {
        noDataWarnning();
        return;
    }
    if (!isSelecting()) {
        enterSelection();
        return;
    }
    const bool anySelected =
        std::any_of(rows.begin(), rows.end(), [](LOGItem* row) { return row->isSelected(); });
    if (!anySelected) {
        leaveSelection();
        scene->isWaiting = false;
        showNormalButtons();
        return;
    }
    if (deleteButton != nullptr) {
        deleteButton->setEnabled(false);
    }
    WarnningView* confirmation = WarnningView::createWarnningView(kConfirmLayout);
    if (confirmation == nullptr) {
        return;
    }
    view_helpers::placeAtWindowCentre(confirmation);
    addChild(confirmation);
    LanguageCsvReader::getInstance()->resetLanguage(confirmation);
    // The question says how many rows go.
    const int count = selectedCount();
    confirmation->setTitle(
        count == 1
            ? LanguageCsvReader::getInstance()->getLanguageTextByID("Title_DeleteOneRow")
            : fillText(LanguageCsvReader::getInstance()->getLanguageTextByID("Title_DeleteRows"),
                       {std::to_string(count)}));
    // Stays set while the question is open. Declining clears it in onConfirmation; accepting keeps
    // it until deleteSelectItems has removed the rows.
    scene->isWaiting = true;
    confirmation->callBack = [this](bool confirmed) { onConfirmation(confirmed); };
}

void LOGLayer::enterSelection() {
    // Selection mode is "Btn_All" shown: without it there is none.
    if (allButton == nullptr) {
        return;
    }
    for (LOGItem* row : shownRows(list)) {
        row->startSelect(true);
    }
    // Rows off screen too, so that none starts out selected when it shows.
    list->setSelectionMode(true);
    list->selectAllRows(false);
    // From here isSelecting is true. The header is updated at the end because its count is written
    // only in selection mode.
    allButton->setVisible(true);
    // Not bright stands for "not everything selected", so the first press on this button selects.
    allButton->setBright(false);
    if (deleteButton != nullptr) {
        deleteButton->setBright(false);
    }
    if (fieldTools) {
        fieldTools->selectionChanged(true);
    }
    showSelectionHeader(true);
}

int LOGLayer::selectedCount() const {
    return static_cast<int>(list->getSelectedRowCount());
}

void LOGLayer::selectionCountChanged() {
    if (selectedLabel != nullptr && isSelecting()) {
        selectedLabel->setString(
            fillText(LanguageCsvReader::getInstance()->getLanguageTextByID("Log_SelectedCount"),
                     {std::to_string(selectedCount())}));
    }
}

// Does nothing unless the top bar, the exit button and the label all exist, so that the title is
// not hidden with nothing in its place.
void LOGLayer::showSelectionHeader(bool selecting) {
    // In selection mode the header says how many rows are ticked and offers
    // a way out; the title and the counts come back after it.
    engine::Node* top = getChildByName("TOP");
    if (top == nullptr || exitSelectionButton == nullptr || selectedLabel == nullptr) {
        return;
    }
    exitSelectionButton->setVisible(selecting);
    selectedLabel->setVisible(selecting);
    for (const char* name : {"Title_LOG", "Label_LogCounts"}) {
        if (engine::Node* node = top->getChildByName(name)) {
            if (selecting) {
                // The earlier visibility is kept so that a label that was already hidden stays
                // hidden afterwards. Entering twice without leaving would record both labels as
                // hidden.
                hiddenForSelection[name] = node->isVisible();
                node->setVisible(false);
            } else if (const auto was = hiddenForSelection.find(name);
                       was != hiddenForSelection.end()) {
                node->setVisible(was->second);
            }
        }
    }
    if (!selecting) {
        // Once emptied, a second call on leaving finds no entry and does not touch the labels. A
        // confirmed deletion does make that second call.
        hiddenForSelection.clear();
    }
    selectionCountChanged();
}

void LOGLayer::onExitSelectionPressed() {
    if (!isSelecting() || MainScene::getInstance()->isWaiting) {
        return;
    }
    // The ticks are dropped here because leaveSelection only ends the mode of the rows and the
    // list.
    list->selectAllRows(false);
    leaveSelection();
    showNormalButtons();
}

// Handles the rows and the list only. isSelecting stays true until showNormalButtons hides
// allButton, so the two are called as a pair.
void LOGLayer::leaveSelection() {
    for (LOGItem* row : shownRows(list)) {
        row->startSelect(false);
    }
    list->setSelectionMode(false);
}

void LOGLayer::showNormalButtons() {
    if (deleteButton != nullptr) {
        deleteButton->setBright(true);
        deleteButton->setEnabled(true);
    }
    if (allButton != nullptr) {
        // Hidden before the field tools and the header are told, so that both find the page out of
        // selection mode.
        allButton->setVisible(false);
    }
    if (fieldTools) {
        fieldTools->selectionChanged(false);
    }
    showSelectionHeader(false);
}

void LOGLayer::onConfirmation(bool confirmed) {
    if (confirmed) {
        // The export of the log that is being deleted; one left behind would
        // be shared later as if it were current.
        const std::string exported = getSaveFile();
        auto* files = engine::FileUtils::getInstance();
        // A failed removal is logged and the deletion goes on.
        if (files->isFileExist(exported) && !files->removeFile(exported)) {
            engine::log::warning("cannot remove the old export %s", exported.c_str());
        }
        deleteWaitting();
    } else {
        leaveSelection();
        // A declined deletion ends here. After a confirmed one isWaiting stays set, which keeps
        // delete, send and exit presses out until the rows are gone.
        MainScene::getInstance()->isWaiting = false;
    }
    showNormalButtons();
}

void LOGLayer::onAllPressed() {
    finishLoading();
    // The button's brightness is the toggle: dark selects, bright clears. The older rows were
    // brought in first, so that selecting everything reaches them too.
    const bool select = !allButton->isBright();
    for (LOGItem* row : shownRows(list)) {
        row->selectIt(select);
    }
    // All of what is shown: a filtered view selects its own rows only.
    list->selectShownRows(select);
    allButton->setBright(select);
    selectionCountChanged();
}

void LOGLayer::onListTouch(int type) {
    const auto event = static_cast<engine::Widget::TouchEventType>(type);
    if (event == engine::Widget::TouchEventType::Began) {
        // The mark is 0 from the start of a touch and becomes 1 once the list has scrolled further
        // than kDragDistance. It then stays 1 for that touch, even if the list is dragged back.
        draggedMark = 0;
        dragStart = list->getInnerContainerPosition();
    } else if (event == engine::Widget::TouchEventType::Moved) {
        // This measures how far the content moved, not the finger, so a touch that does not scroll
        // the list is no drag.
        const float moved = std::fabs(list->getInnerContainerPosition().y - dragStart.y);
        if (moved > kDragDistance) {
            draggedMark = 1;
        }
    }
}

void LOGLayer::deleteWaitting() {
    // The removal runs from a timer instead of in this call, so that the busy sign is up before
    // the work starts.
    result_dialogs::showBusy();
    schedule([this](float /*dt*/) { onDeleteWaitOver(); }, kDeleteWait, 1, kDeleteWait,
             kDeleteTimerKey);
}

void LOGLayer::onDeleteWaitOver() {
    result_dialogs::closeBusyAndMessage();
    // The rows leave the list here, but the store is written later, after kSaveDelay. If that
    // write fails, saveDataWithScrollviewList takes down the success message and shows its own
    // notice.
    deleteSelectItems(true);
    result_dialogs::showSuccess();
}

void LOGLayer::deleteSelectItems(bool remove) {
    finishLoading();
    // The row nodes go before the items they show are removed.
    list->removeAllChildren();
    if (remove) {
        list->removeSelectedTagItems();
        if (fieldTools) {
            // The recount must follow the removal, since marks, counts and filter positions are
            // worked out from the rows that remain.
            fieldTools->rowsRemoved();
        }
        list->resetInnerS();
        // The remaining rows are renumbered from 1 below, so the next live tag follows on: 10 rows
        // less 3 leaves 1 to 7, and the next gets 8.
        nextRowNumber = static_cast<int>(list->getTagItemCount()) + 1;
        updateEmptyNotice();
        // The list is read when the timer fires, so a tag that arrives during the delay is part of
        // what is saved.
        scheduleOnce([this](float /*dt*/) { saveDataWithScrollviewList(list); }, kSaveDelay,
                     kSaveTimerKey);
    }
    int row = 1;
    for (TagItem& item : list->getTagItems()) {
        item.tag.rowNumber = row++;
    }
    list->setSelectionMode(false);
    MainScene::getInstance()->isWaiting = false;
    showNormalButtons();
}

void LOGLayer::onSendPressed() {
    finishLoading();
    if (MainScene::getInstance()->isWaiting) {
        return;
    }
    if (refuseUnreadableLog()) {
        return;
    }
    // With a filter on, the rows shown are exported. Otherwise the export is made from the stored
    // log and not from the list.
    if (fieldTools && fieldTools->isFiltered()) {
        exportShownRows();
        return;
    }
    if (engine::SettingsStore::getInstance()->getDataSizeForKey(csv_export::kStoredLogKey) == 0) {
        noDataWarnning();
        return;
    }
    export_choice::show([](export_choice::Kind kind) {
        if (kind == export_choice::Kind::Spreadsheet) {
            spreadsheet_share::shareStoredLog();
            return;
        }
        // The choice is made later, so the page is looked up again instead of being captured.
        LOGLayer* page = LOGLayer::getInstance();
        switch (csv_export::exportLog(page->getSaveFile())) {
            case csv_export::LogExport::Empty:
                page->noDataWarnning();
                return;
            case csv_export::LogExport::Failed:
                save_notice::show(save_notice::What::ExportFailed,
                                  csv_export::lastExportHadNoRoom());
                return;
            case csv_export::LogExport::Written:
                break;
        }
        // Reached only when the file was written; the other outcomes have returned with their own
        // message.
        ShareFile::ShareFileFile(page->getSaveFile(), [](bool /*shared*/) {});
    });
}

// Requires fieldTools, which onSendPressed has checked.
void LOGLayer::exportShownRows() {
    // What is shown, in the same file formats as the whole log.
    shown_rows_export::offer(fieldTools->shownTags());
}

void LOGLayer::noDataWarnning() {
    result_dialogs::showNoData();
}

std::string LOGLayer::getSaveFile() {
    return csv_export::logSaveFile();
}

// Writes the export without offering to share it, and returns whether that worked.
bool LOGLayer::saveToCsvFile() {
    return csv_export::writeLogFile(getSaveFile());
}
