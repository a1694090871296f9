#pragma once

#include <string>
#include <vector>

#include "protocol/tag_data.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

class MemoryTop;
class MyScrollView;
class ProgressStrip;

namespace engine {
class Node;
class Text;
}  // namespace engine

// The memory page ("Memory/MemoryScene.csb"): the tags stored in the
// connected scanner, downloaded eight at a time and continued where the last
// download stopped, newest on top; live reads are added while the scanner
// stores them. The list can be erased (the app's copy, or the scanner's
// memory too) and exported as "RFIDMemory.csv". Nothing is kept across app
// starts.
class MemoryScene : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<MemoryScene>;
    static constexpr const char* kLayoutFile = "Memory/MemoryScene.csb";
    static constexpr const char* kEraseTimerKey = "删除计时器";
    static constexpr float kEraseWait = 10.0f;
    // Newest rows compared with a live read held back during a download.
    static constexpr int kCheckInRows = 20;

    static MemoryScene* getInstance();

    void initCsbNode() override;
    // Takes the connected scanner and fetches what it stored since the last
    // download.
    void onEnter() override;
    // Keeps the empty-list note in step with the page (and its language).
    void update(float dt) override;

    // A scanner has just connected: its list starts empty and downloads.
    void connectedOfUUID(std::string id);
    // Starts a download unless one is running.
    void getTags();
    // A block that failed, came back empty or out of place, or requests
    // dropped unanswered: the download stops, keeping every row fetched, and
    // the next visit resumes after them.
    void abandonDownload();
    // A tag the scanner read live (from the tag log). It becomes a row at
    // once only while the list is caught up and it is the scanner's next
    // record; otherwise the next download brings it in its place.
    void readNewTag(TagData& tag);
    // True when one of the newest rows has the tag's date and time.
    bool checkIn(TagData& tag);
    void noDataWarnning();
    // Waits up to 10 s for the scanner to report the erase finished.
    void deleteWaitting();
    std::string getSaveFile();
    // False when the file could not be written (nothing is shared then).
    [[nodiscard]] bool writeToFile(std::vector<TagData> tags, std::string path);

    int getRowCount() const { return rowCount; }
    MyScrollView* getList() const { return list; }
    const std::string& getScannerId() const { return scannerId; }
    const std::vector<TagData>& getPendingTags() const { return pendingTags; }
    // The rows are the scanner's records 1..row count as it last counted
    // them, and no count or download is under way.
    bool isCaughtUp() const { return caughtUp; }
    bool isCounting() const { return counting; }
    // An erase waits for the scanner's final report, under its time-out.
    bool isEraseWaiting() const { return eraseWaiting; }

    ProgressStrip* getProgressStrip() const { return progressStrip; }
    engine::Text* getEmptyNote() const { return emptyNote; }

    // A download runs; the information page reads no details meanwhile.
    bool isDownloading = false;

  private:
    void onCountFailed();
    void onTagCount(int count);
    void onStoredTags(const std::string& id, int first, const std::vector<TagData>& tags);
    // Ends a count or download that brought the rows up to `stored` records.
    void settle(int stored);
    void requestBlock(const std::string& id);
    // A request for a block of stored tags waits or is under way.
    static bool blockRequestPending();

    void finishDownload();
    void addRow(TagData tag);
    void forgetRows();
    void showProgress(int total);
    void hideProgress();
    void onDeletePressed();
    void onDeleteChoice(int choice);
    void onEraseReport(const std::string& erased, int value);
    void showEraseProgress(int left);
    // The bar and the header text of an erase, `percent` done.
    void showErasePercent(int percent);
    void endEraseProgress();
    void refreshEmptyNote();
    void scheduleEraseTimeOut();
    void onEraseTimeOut();
    void onSendPressed();

    int rowCount = 0;
    // The row count when the running download began.
    int rowsBeforeDownload = 0;
    MyScrollView* list = nullptr;
    std::string scannerId;
    std::vector<TagData> pendingTags;
    bool counting = false;
    bool caughtUp = false;
    bool eraseWaiting = false;
    // The most an erase report has said is left (at least 100: the
    // scanners count down a percentage), the bar's full length.
    int eraseReportsFull = 0;

    MemoryTop* top = nullptr;
    engine::Text* progressLabel = nullptr;
    engine::Node* titleLabel = nullptr;
    ProgressStrip* progressStrip = nullptr;
    engine::Text* emptyNote = nullptr;
};
