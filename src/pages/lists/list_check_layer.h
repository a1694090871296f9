#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pages/lists/list_check.h"
#include "pages/log/session_store.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

// Checking a group against its list ("Settings/ListCheck.csb"), a new page
// each time it is opened, from Settings or from the tag log's header: pick
// a list ("Btn_List" steps through them) and a range (today, a session
// when there are sessions - "Btn_Session" steps through them, newest
// first - or all of the log); the page counts the animals seen, those missing and the reads of
// animals not on the list, lists the missing ones (visual ID, tag number)
// and exports them as a spreadsheet. While a list is picked here, the log's
// rows of reads not on it are marked; "Btn_EndCheck" ends that.
class ListCheckLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<ListCheckLayer>;
    static constexpr const char* kLayoutFile = "Settings/ListCheck.csb";
    static constexpr const char* kMissingFileName = "MissingAnimals.xlsx";
    static constexpr float kMissingRowHeight = 84.0f;
    // What the session picker's row pushes the counts down by.
    static constexpr float kSessionRowShift = 116.0f;

    // Opens a new check page over the current one, on the list named
    // `listName` (else the one checked last, else the newest).
    static void open(const std::string& listName = "");

    void initCsbNode() override;

    const list_check::Result& result() const { return result_; }
    const std::string& listName() const { return listName_; }
    list_check::Range range() const { return range_; }
    // The session checked in the session range; 0 for none.
    std::uint32_t sessionId() const { return sessionId_; }

  private:
    void pickNextList();
    void pickNextSession();
    void arrangeRanges();
    void placeSessionRow(bool shown);
    void setRange(list_check::Range range);
    void run();
    void showResult();
    void fillMissingRows();
    void exportMissing();
    void endCheck();

    std::string listName_;
    list_check::Range range_ = list_check::Range::Today;
    list_check::Result result_;
    std::vector<LogSession> sessions_;
    std::uint32_t sessionId_ = 0;
    bool sessionRowShown_ = false;
};
