#include "pages/memory/memory_scene.h"

#include <algorithm>
#include <span>
#include <utility>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "engine/director.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "link/ble_handler.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/download_progress.h"
#include "pages/memory/memory_empty_note.h"
#include "pages/memory/memory_top.h"
#include "pages/memory/share_file.h"
#include "pages/memory/spreadsheet_share.h"
#include "pages/memory/xlsx_export.h"
#include "pages/reader/reader_infos.h"
#include "pages/result_dialogs.h"
#include "pages/save_notice.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "protocol/command_codes.h"
#include "text/fill_text.h"
#include "text/language_csv_reader.h"
#include "views/delete_warnning.h"
#include "views/export_choice.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"
#include "views/page_list.h"
#include "views/progress_strip.h"
#include "views/toast.h"
#include "views/view_helpers.h"
#include "views/visual_id_label.h"

namespace {

// The information page's busy flag, shared with it; no page (its layout
// could not be loaded) is never busy.
bool infoPageLoading() {
    const ReaderInfos* infos = ReaderInfos::getInstance();
    return infos != nullptr && infos->isLoading;
}
void setInfoPageLoading(bool loading) {
    if (ReaderInfos* infos = ReaderInfos::getInstance()) {
        infos->isLoading = loading;
    }
}

constexpr const char* kProgressLabel = "Text_Progress";
constexpr const char* kTitleLabel = "Title_Memory";
constexpr const char* kEraseProgressId = "Memory_EraseProgress";

bool sameReadTime(const TagData& a, const TagData& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

}  // namespace

MemoryScene* MemoryScene::getInstance() {
    static MemoryScene* instance = nullptr;
    return loadSingletonPage(instance, kLayoutFile);
}

void MemoryScene::initCsbNode() {
    RFLayer::initCsbNode();
    BLEReceiver::getInstance();

    top = childNamed<MemoryTop>("TOP");
    if (top != nullptr) {
        top->initCsbNode();
        top->setBtnBack([this] { onDeletePressed(); });
        if (auto* send = top->childNamed<engine::Button>("Btn_send")) {
            send->addClickEventListener([this](engine::Node* /*sender*/) { onSendPressed(); });
        }
        progressLabel = top->childNamed<engine::Text>(kProgressLabel);
        titleLabel = top->getChildByName(kTitleLabel);
    }
    progressStrip = ProgressStrip::addTo(this, page_list::kHeaderHeight);
    hideProgress();

    list = page_list::addTo(this);
    list->setIsOneByOne(false);
    list->setOrder(1);
    visual_id_label::followLists(this, list);
    emptyNote = memory_empty_note::addTo(this, list);
    rowCount = 0;
}

void MemoryScene::update(float /*dt*/) {
    refreshEmptyNote();
}

void MemoryScene::refreshEmptyNote() {
    const std::string connected = BLEHandler::getInstance()->getConnectedUUID();
    memory_empty_note::PageState state;
    state.rows = static_cast<int>(list->getTagItemCount());
    state.busy = isDownloading || counting || eraseWaiting;
    state.connected = !connected.empty();
    // Rows removed from the app only still count: the scanner keeps them.
    state.stored =
        state.connected
            ? std::max(BLEReceiver::getInstance()->getScanner(connected)->lastTagNumber, rowCount)
            : 0;
    memory_empty_note::update(emptyNote, state);
}

void MemoryScene::onEnter() {
    RFLayer::onEnter();
    // Leaving the screen cleans the page up, its per-frame update too.
    scheduleUpdate();
    scannerId = BLEHandler::getInstance()->getConnectedUUID();
    if (!scannerId.empty() && !infoPageLoading()) {
        getTags();
    }
}

void MemoryScene::connectedOfUUID(std::string id) {
    scannerId = std::move(id);
    forgetRows();
    rowCount = 0;
    isDownloading = false;
    counting = false;
    caughtUp = false;
    // Reads held for another scanner are not this one's records.
    pendingTags.clear();
    hideProgress();
    getTags();
}

void MemoryScene::getTags() {
    if (isDownloading) {
        return;
    }
    // Set before sending: a request refused at once fails inside the send.
    counting = true;
    caughtUp = false;
    setInfoPageLoading(true);
    BLEReceiver* receiver = BLEReceiver::getInstance();
    receiver->setGetTagNumBack([this](int count) { onTagCount(count); });
    receiver->setGetSomeTagsBack(
        [this](std::string id, unsigned char /*code*/, int first, int /*count*/,
               std::vector<TagData> tags) { onStoredTags(id, first, tags); });
    BLESender::getInstance()->sendGetLastTagNumber(scannerId, [this](bool ok) {
        if (!ok) {
            BLESender::getInstance()->resetQueues();
            onCountFailed();
        }
    });
}

void MemoryScene::onCountFailed() {
    counting = false;
    isDownloading = false;
    // The count that would have placed them is lost: the next one includes them.
    pendingTags.clear();
    setInfoPageLoading(false);
    hideProgress();
}

void MemoryScene::onTagCount(int count) {
    ReaderInfos* infos = ReaderInfos::getInstance();
    if (count == BLEReceiver::kCountUnreadable) {
        if (!isDownloading) {
            onCountFailed();
        }
        return;
    }
    counting = false;
    if (rowCount >= count) {
        setInfoPageLoading(false);
        settle(count);
        if (count == 0 && infos != nullptr && !infos->hasRequestedInfos) {
            infos->getDeviceInfos();
        }
        return;
    }
    if (isDownloading) {
        setInfoPageLoading(false);
        return;
    }
    isDownloading = true;
    rowsBeforeDownload = rowCount;
    showProgress(count);
    requestBlock(scannerId);
}

void MemoryScene::requestBlock(const std::string& id) {
    // A block that gets no reply ends the download instead of leaving it
    // marked as running for good.
    BLESender::getInstance()->sendGetEightTagData(id, rowCount + 1, [this](bool ok) {
        if (!ok) {
            abandonDownload();
        }
    });
}

void MemoryScene::onStoredTags(const std::string& id, int first, const std::vector<TagData>& tags) {
    // A block that turns up after its download ended (lost, then late) is
    // not added: the next download fetches those records in order.
    if (!isDownloading) {
        return;
    }
    if (first != rowCount + 1) {
        // A block asked for twice (a late reply turning up while the same
        // block is asked for again): its records are shown already. Adding
        // nothing, the download goes on with the block requested after it,
        // or ends when there is none.
        if (tags.empty() || !blockRequestPending()) {
            abandonDownload();
        }
        return;
    }
    // Records are taken only in the scanner's numbering, each the next one.
    std::size_t taken = 0;
    while (taken < tags.size() && tags[taken].recordNumber == rowCount + 1) {
        addRow(tags[taken]);
        ++taken;
    }
    const int stored = BLEReceiver::getInstance()->getScanner(id)->lastTagNumber;
    if (taken < tags.size() || (tags.empty() && rowCount < stored)) {
        // Asking for the same block again could go on for ever.
        abandonDownload();
        return;
    }
    if (rowCount < stored) {
        showProgress(stored);
        requestBlock(id);
        return;
    }
    finishDownload();
}

bool MemoryScene::blockRequestPending() {
    const auto& queued = BLESender::getInstance()->getBackgroundQueue().requests;
    return std::any_of(queued.begin(), queued.end(), [](const DataInfos& request) {
        return request.code() == command_code::kGetEightTags;
    });
}

void MemoryScene::abandonDownload() {
    isDownloading = false;
    counting = false;
    caughtUp = false;
    // The scanner stored them: the next download brings them in their place.
    pendingTags.clear();
    setInfoPageLoading(false);
    hideProgress();
}

void MemoryScene::finishDownload() {
    isDownloading = false;
    hideProgress();
    // The end of a download leaves no other trace than its rows: say so.
    if (const int fetched = rowCount - rowsBeforeDownload; fetched > 0) {
        Toast::show(
            fillText(LanguageCsvReader::getInstance()->getLanguageTextByID("Toast_Downloaded"),
                     {std::to_string(fetched)}));
    }
    settle(BLEReceiver::getInstance()->getScanner(scannerId)->lastTagNumber);
    ReaderInfos* infos = ReaderInfos::getInstance();
    setInfoPageLoading(false);
    if (infos != nullptr && !infos->hasRequestedInfos) {
        infos->getDeviceInfos();
    }
}

void MemoryScene::settle(int stored) {
    // Reads held meanwhile: those the count covered came with the download;
    // one stored after the count is the next record and goes on the end. A
    // read beyond the next record means records in between were missed: the
    // next visit fetches them all in order.
    bool gap = false;
    for (const TagData& tag : pendingTags) {
        if (tag.recordNumber == rowCount + 1 && !gap) {
            addRow(tag);
        } else if (tag.recordNumber > rowCount + 1) {
            gap = true;
        }
    }
    pendingTags.clear();
    caughtUp = !gap && rowCount >= stored;
}

void MemoryScene::addRow(TagData tag) {
    rowCount += 1;
    tag.rowNumber = rowCount;
    list->addItem(tag, LOGItem::getSize(), false, false);
}

void MemoryScene::readNewTag(TagData& tag) {
    if (!BLEReceiver::getInstance()->getScanner(scannerId)->writeEnable) {
        return;
    }
    if (isDownloading || counting) {
        pendingTags.push_back(tag);
        return;
    }
    if (!caughtUp) {
        // The next visit counts again, and that count includes this read.
        return;
    }
    if (tag.recordNumber == rowCount + 1) {
        addRow(tag);
    } else if (tag.recordNumber > rowCount + 1) {
        // Records in between never reached the app.
        caughtUp = false;
    }
    // A read under no number beyond the list (a full memory stores nothing)
    // is not one of the scanner's records.
}

bool MemoryScene::checkIn(TagData& tag) {
    // The newest rows, whether or not they have a row node yet: right after a
    // block has been added the list has not made any.
    const std::span<const TagItem> items = std::as_const(*list).getTagItems();
    const std::size_t newest = std::min(items.size(), static_cast<std::size_t>(kCheckInRows));
    return std::any_of(items.end() - static_cast<std::ptrdiff_t>(newest), items.end(),
                       [&tag](const TagItem& item) { return sameReadTime(item.tag, tag); });
}

void MemoryScene::forgetRows() {
    list->clearTagItems();
}

void MemoryScene::showProgress(int total) {
    if (progressLabel == nullptr) {
        return;
    }
    const std::string pattern =
        LanguageCsvReader::getInstance()->getLanguageTextByID(download_progress::kTextId);
    progressLabel->setString(download_progress::progressText(pattern, rowCount, total));
    // In the title's place: a title that wraps leaves no room beside it.
    progressLabel->setVisible(true);
    if (titleLabel != nullptr) {
        titleLabel->setVisible(false);
    }
    if (progressStrip != nullptr && total > 0) {
        progressStrip->showPercent(100.0f * static_cast<float>(rowCount) /
                                   static_cast<float>(total));
    }
}

void MemoryScene::hideProgress() {
    if (progressStrip != nullptr) {
        progressStrip->hide();
    }
    if (progressLabel != nullptr) {
        progressLabel->setVisible(false);
    }
    if (titleLabel != nullptr) {
        titleLabel->setVisible(true);
    }
}

void MemoryScene::onDeletePressed() {
    if (list->getTagItemCount() == 0) {
        noDataWarnning();
        return;
    }
    DeleteWarnning* dialog = DeleteWarnning::createWarnningView();
    if (dialog == nullptr) {
        return;
    }
    dialog->setPosition(0, 0);
    LanguageCsvReader::getInstance()->resetLanguage(dialog);
    // The question says how many rows it is about.
    const auto count = list->getTagItemCount();
    view_helpers::setLabelText(
        dialog->getChildByName("Board2_2"), "Text_tITLE",
        count == 1
            ? LanguageCsvReader::getInstance()->getLanguageTextByID("Title_DeleteOneRow")
            : fillText(LanguageCsvReader::getInstance()->getLanguageTextByID("Title_DeleteRows"),
                       {std::to_string(count)}));
    addChild(dialog);
    MainScene::getInstance()->isWaiting = true;
    dialog->callBack = [this](DeleteType choice) { onDeleteChoice(static_cast<int>(choice)); };
}

void MemoryScene::onDeleteChoice(int choice) {
    switch (static_cast<DeleteType>(choice)) {
        case DeleteType::Cancel:
            break;
        case DeleteType::DeleteAppData:
            // The row count stays: the next download starts behind it.
            forgetRows();
            result_dialogs::showSuccess();
            break;
        case DeleteType::DeleteAll:
            BLESender::getInstance()->sendEraseAllTagsDataFromMemory(
                BLEHandler::getInstance()->getConnectedUUID());
            deleteWaitting();
            break;
    }
    MainScene::getInstance()->isWaiting = false;
}

void MemoryScene::deleteWaitting() {
    const std::string erased = BLEHandler::getInstance()->getConnectedUUID();
    if (erased.empty()) {
        return;
    }
    result_dialogs::showBusy();
    eraseWaiting = true;
    eraseReportsFull = 0;
    // Under way: the bar fills as the scanner reports what is left.
    showErasePercent(0);
    scheduleEraseTimeOut();
    BLEReceiver::getInstance()->setDeleteSuccessBack(
        [this, erased](int value) { onEraseReport(erased, value); });
}

void MemoryScene::onEraseReport(const std::string& erased, int value) {
    if (value > 0) {
        // Still erasing: the wait goes on, and ends as long after this
        // report if the next one never comes. After a time-out the wait is
        // over; only the final report still counts.
        if (eraseWaiting) {
            unschedule(kEraseTimerKey);
            scheduleEraseTimeOut();
            showEraseProgress(value);
        }
        return;
    }
    unschedule(kEraseTimerKey);
    eraseWaiting = false;
    endEraseProgress();
    const std::string scanner = erased;  // the callback that holds it goes now
    BLEReceiver::getInstance()->setDeleteSuccessBack({});
    result_dialogs::closeBusyAndMessage();
    forgetRows();
    rowCount = 0;
    BLEReceiver::getInstance()->getScanner(scanner)->lastTagNumber = 0;
    // The scanner holds nothing now, and neither does the list.
    caughtUp = !isDownloading && !counting;
    result_dialogs::showSuccess();
}

void MemoryScene::showEraseProgress(int left) {
    eraseReportsFull = std::max({eraseReportsFull, left, 100});
    showErasePercent(100 * (eraseReportsFull - left) / eraseReportsFull);
}

void MemoryScene::showErasePercent(int percent) {
    // A download's own progress keeps the header.
    if (isDownloading) {
        return;
    }
    if (progressStrip != nullptr) {
        progressStrip->showPercent(static_cast<float>(percent));
    }
    if (progressLabel != nullptr) {
        progressLabel->setString(
            fillText(LanguageCsvReader::getInstance()->getLanguageTextByID(kEraseProgressId),
                     {std::to_string(percent)}));
        progressLabel->setVisible(true);
        if (titleLabel != nullptr) {
            titleLabel->setVisible(false);
        }
    }
}

void MemoryScene::endEraseProgress() {
    if (!isDownloading) {
        hideProgress();
    }
}

void MemoryScene::scheduleEraseTimeOut() {
    schedule([this](float /*dt*/) { onEraseTimeOut(); }, kEraseWait, 1, kEraseWait, kEraseTimerKey);
}

void MemoryScene::onEraseTimeOut() {
    eraseWaiting = false;
    endEraseProgress();
    result_dialogs::closeBusyAndMessage();
    result_dialogs::showFailure();
}

void MemoryScene::noDataWarnning() {
    result_dialogs::showNoData();
}

void MemoryScene::onSendPressed() {
    if (MainScene::getInstance()->isWaiting) {
        return;
    }
    if (list->getTagItemCount() == 0) {
        noDataWarnning();
        return;
    }
    std::vector<TagData> tags;
    tags.reserve(list->getTagItemCount());
    for (const TagItem& item : list->getTagItems()) {
        tags.push_back(item.tag);
    }
    // The dialog may outlive a page that is closed meanwhile.
    export_choice::show([page = engine::RefPtr<MemoryScene>(this),
                         tags = std::move(tags)](export_choice::Kind kind) {
        if (kind == export_choice::Kind::Spreadsheet) {
            spreadsheet_share::shareTags(tags, xlsx_export::kMemoryFileName);
            return;
        }
        if (!page->writeToFile(tags, page->getSaveFile())) {
            save_notice::show(save_notice::What::ExportFailed, csv_export::lastExportHadNoRoom());
            return;
        }
        ShareFile::ShareFileFile(page->getSaveFile(), [](bool /*shared*/) {});
    });
}

std::string MemoryScene::getSaveFile() {
    return csv_export::memorySaveFile();
}

bool MemoryScene::writeToFile(std::vector<TagData> tags, std::string path) {
    return csv_export::writeMemoryFile(tags, path);
}
