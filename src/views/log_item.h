#pragma once

#include <string>

#include "engine/node.h"
#include "engine/types.h"
#include "protocol/tag_data.h"
#include "views/csb_reader.h"

class MyScrollView;

// The row node of one tag: type, number, row number, record number, date,
// time, temperature and (in the log) the phone's position, with a select
// box for the log's selection mode. Its layout is "LOG/frameDelete.csb".
class LOGItem : public engine::Node {
  public:
    static constexpr const char* kLayoutFile = "LOG/frameDelete.csb";
    static constexpr float kRowHeight = 212.0f;

    using CsbReader = CsbReaderFor<LOGItem>;

    // A row from its layout, set up; null when the layout cannot be loaded.
    static LOGItem* createLOGItem();
    // Every tag row is as wide as the window and 212 high.
    static engine::Size getSize();

    virtual void initCsbNode();
    // Keeps the tag and the list showing the row, and fills the row.
    void initTagDatas(TagData tag, MyScrollView* list);
    // Selection-mode look: the select box instead of the row number.
    void startSelect(bool on);
    // A row that has just arrived carries a mark for a moment ("img_new").
    void markNew(bool on);
    bool isMarkedNew() const;
    // Whether the row number shows beside the record number: only where the
    // two differ (a row of the memory page is numbered as its record).
    bool showsRowNumber() const { return showRowNumber_; }
    // Selects the row: the select box lights up and the list's row follows.
    void selectIt(bool on);
    bool isSelected() const;

    void setShowPosition(bool show) { showPosition_ = show; }
    bool getShowPosition() const { return showPosition_; }
    const TagData& getTagData() const { return tag_; }
    MyScrollView* getList() const { return list_; }

    bool answersCallbackLookup() const override { return true; }
    // "onSelect" is the row tap: it toggles the selection, unless the touch
    // has dragged the tag log's list. Any other name gets nothing.
    ClickCallback onLocateClickCallback(const std::string& callbackName) override;

  private:
    TagData tag_{};
    MyScrollView* list_ = nullptr;  // not owned; the row is its child
    bool showPosition_ = false;
    bool showRowNumber_ = true;

    void onTap();
};
