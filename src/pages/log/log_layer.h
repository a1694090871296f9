#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"
#include "pages/log/unsaved_tags.h"
#include "protocol/tag_data.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"
#include "views/tag_item.h"

class LogFieldTools;
class MyScrollView;
class NewRowsPill;

namespace engine {
class Button;
class Text;
}  // namespace engine

// The tag log ("LOG/Layer.csb"), the page shown at start-up: every tag read
// live, newest on top, kept in the settings store across restarts, passed on
// to the memory page; rows can be selected and deleted, and the stored log
// exported as "RFIDLOG.csv".
//
// The delete function's state lives in the header's buttons: "Btn_delete"
// bright and "Btn_All" hidden is normal mode; "Btn_delete" dim and "Btn_All"
// shown is selection mode; "Btn_delete" disabled while the confirmation is
// open.
class LOGLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<LOGLayer>;
    static constexpr const char* kLayoutFile = "LOG/Layer.csb";
    static constexpr const char* kConfirmLayout = "LOG/Warning.csb";
    static constexpr const char* kDeleteTimerKey = "删除计时器";
    static constexpr const char* kSaveTimerKey = "DelayToSaveData";
    static constexpr float kDeleteWait = 0.5f;
    static constexpr float kSaveDelay = 0.1f;
    // A touch that moves the list further than this is a scroll, not a tap.
    static constexpr float kDragDistance = 20.0f;
    // The notice, and its language id, shown while the stored log could not
    // be read whole.
    static constexpr const char* kUnreadableNotice = "Label_LogUnreadable";

    static LOGLayer* getInstance();
    // The page that takes the tags read live (the app's one log page), or
    // null: the page whose rows are the log.
    static LOGLayer* receivingLiveTags();

    LOGLayer();
    ~LOGLayer() override;

    void initCsbNode() override;
    // Makes this page the receiver of the tags read live (done by
    // `initCsbNode()`).
    void listenForLiveTags();
    // One row per complete stored record, numbered from 1 in stored order.
    void initDataFromFile();
    // The store rebuilt its damaged file. Rows that are the whole stored log
    // (and the tags since) are stored again over what the salvage kept, and
    // their count is returned; rows that are not (the log could not be read
    // whole, or its older rows were still coming) are read anew from the
    // rebuilt log, tags still waiting to be stored kept on top.
    std::optional<std::size_t> storeRecovered();
    // Appends one record to the stored log, after any tags whose writes
    // failed before. When it cannot be stored the tag waits in memory and the
    // user is told once, until the waiting tags are stored.
    void writeToFile(TagData tag);
    // Replaces the stored log by every row of `list`, in list order. When
    // that fails the stored log stays as it was, the user is told, and the
    // whole list is stored at the next try.
    void saveDataWithScrollviewList(MyScrollView* list);
    // Stores what waits from failed writes (done before every live tag and
    // when the app returns to the foreground); true when nothing waits.
    [[nodiscard]] bool retryUnsaved();
    const UnsavedTags& getUnsaved() const { return unsaved; }
    // Takes the shown rows off the list; with `remove`, drops the selected
    // rows and stores the rest 0.1 s later. Leaves selection mode.
    void deleteSelectItems(bool remove);
    // The short busy wait before the selected rows go.
    void deleteWaitting();
    void noDataWarnning();
    std::string getSaveFile();
    // The log export from the stored log; false when the log is empty or
    // the file could not be written (no file is left to share then).
    [[nodiscard]] bool saveToCsvFile();

    // 1 once the current touch has scrolled the list: row taps are ignored.
    int getDraggedMark() const { return draggedMark; }
    MyScrollView* getList() const { return list; }
    NewRowsPill* getNewRowsPill() const { return newRowsPill; }
    int getNextRowNumber() const { return nextRowNumber; }
    bool isSelecting() const;
    // Rows ticked now, shown or not.
    int selectedCount() const;
    // A row was ticked or unticked: the header's count follows.
    void selectionCountChanged();
    // Repeated reads, fever marks, counts, search and filters.
    LogFieldTools* getFieldTools() const { return fieldTools.get(); }
    // The stored log could not be read whole when the page loaded it: the
    // rows are not the stored log, so nothing is written over it.
    bool isStoredLogUnreadable() const { return storedLogUnreadable; }
    // A long log shows its newest rows at once and reads the older ones a
    // batch a frame; they go below the newest when all are in.
    static constexpr std::size_t kLoadWholeUpTo = 2000;
    static constexpr std::size_t kFirstRows = 32;
    static constexpr std::size_t kRowsPerFrame = 8192;
    static constexpr const char* kLoadTimerKey = "LoadOlderRows";
    bool isLoadingOlderRows() const { return loadingOlder; }
    // Reads the rest of a long log now: done before anything that needs
    // every row (a live tag, delete, select all, export, the filter).
    void finishLoading();

  private:
    void showSelectionHeader(bool selecting);
    void onExitSelectionPressed();
    void onLiveTag(TagData tag);
    void onDeletePressed();
    void onAllPressed();
    void onSendPressed();
    void exportShownRows();
    void onListTouch(int type);
    void enterSelection();
    void leaveSelection();
    void showNormalButtons();
    void onConfirmation(bool confirmed);
    void onDeleteWaitOver();
    // The notice of an empty log shows exactly while the log has no rows;
    // one that could not be read says so instead.
    void updateEmptyNotice();
    std::vector<TagData> rowTags() const;
    // Told once per run of failures, again after everything was stored.
    void tellUnsavedOnce();
    // Says the stored log cannot be read; true when it could not.
    bool refuseUnreadableLog();
    void loadStoredRows();
    void reloadFromStore();
    // False when the newest rows cannot be read: the log is then read whole.
    bool startLoadingNewestFirst(std::size_t count);
    void loadOlderBatch();
    void olderRowsUnreadable();

    MyScrollView* list = nullptr;
    engine::Vec2 dragStart;
    int draggedMark = 0;
    int nextRowNumber = 1;
    UnsavedTags unsaved{[this] {
        finishLoading();
        return rowTags();
    }};
    bool toldUnsaved = false;

    engine::Button* sendButton = nullptr;
    engine::Button* deleteButton = nullptr;
    engine::Button* allButton = nullptr;
    engine::Button* exitSelectionButton = nullptr;
    engine::Text* selectedLabel = nullptr;
    // Header nodes hidden in selection mode, with their visibility before.
    std::map<std::string, bool> hiddenForSelection;
    engine::Node* emptyNotice = nullptr;
    std::unique_ptr<LogFieldTools> fieldTools;
    NewRowsPill* newRowsPill = nullptr;  // a child
    engine::Node* unreadableNotice = nullptr;
    bool storedLogUnreadable = false;
    bool loadingOlder = false;
    bool firstBatchWaits = false;
    // How many rows there are below the newest ones; the list holds those
    // read so far until all are in.
    std::size_t olderCount = 0;
    // The newest rows, for the field tools once the older ones are in.
    std::vector<TagData> newestTags;
    std::vector<TagData> olderBatch;
    std::vector<unsigned char> olderBytes;
};
