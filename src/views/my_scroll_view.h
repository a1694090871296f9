#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"
#include "engine/widgets/scroll_view.h"
#include "protocol/tag_data.h"
#include "views/scroll_item.h"
#include "views/tag_item.h"

class LOGItem;

// The app's vertical list. It works in two ways:
//  - node rows: the caller hands it ready-made nodes; the list stacks them,
//    slides the newest one in and scrolls to it;
//  - tag rows: the caller hands it tag records; the list keeps one small
//    record per tag and gives a row a node (`LOGItem`) only while it is in
//    view, so thousands of tags cost a handful of nodes.
// Tag rows are stacked upwards in adding order (the newest on top); the list
// keeps a running total of their heights, so adding a row costs the same
// whatever the length of the list, and a frame only looks at the rows near
// the view.
class MyScrollView : public engine::ScrollView {
  public:
    static constexpr float kSlideInTime = 0.3f;
    static constexpr float kNodeRowsScrollTime = 0.3f;
    static constexpr float kTagRowsScrollTime = 0.5f;
    // How long a row added on its own (a tag read live) carries its mark.
    static constexpr float kNewRowMarkTime = 2.0f;
    // The height the layouts of the app are drawn for.
    static constexpr float kDesignHeight = 1280.0f;

    static MyScrollView* create();
    bool init() override;
    ~MyScrollView() override;

    virtual bool getIsOneByOne() const { return isOneByOne_; }
    // Node rows: move rows by setting only their vertical position, without
    // stopping actions they run.
    virtual void setIsOneByOne(bool on) { isOneByOne_ = on; }
    // Empty margin above the first and below the last row.
    virtual float getUpDownSide() const { return upDownSide_; }
    virtual void setUpDownSide(float side) { upDownSide_ = side; }
    // Node rows: 0 stacks them from the top down (first row on top), 1 from
    // the bottom up (newest row on top).
    virtual int getOrder() const { return order_; }
    virtual void setOrder(int order) { order_ = order; }

    // --- Node rows ---
    // Appends a row, adds the node as a child with touch swallowing off for
    // it and everything below it, and lays the rows out sliding the new one in.
    void addItem(engine::Node* node, const engine::Size& size);
    void resetPos(bool animateLast);
    const std::vector<ScrollItem>& getScrollItems() const { return scrollItems_; }
    float getLastItemHeight() const { return lastItemHeight_; }

    // Removes every child, forgets every node row and empties the scrolled
    // content. Tag rows stay as records (without nodes).
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // A removed row node is forgotten by its row, so nothing points at it.
    void removeChild(engine::Node* child, bool cleanup = true) override;

    static void setAllSwallowTouches(engine::Node* node, bool swallow);
    // Adapts a scroll view of a layout drawn for a 1280-high window to the
    // window: the view loses (or gains) the difference. On a shorter window
    // the content loses it too, as far as the room below its lowest row
    // allows, so no row is cut off below; on a taller one it keeps its
    // height (or takes the view's, when the view has grown past it). The
    // rows keep their distance from the top.
    static void resetSize(engine::ScrollView* view);
    // Places the view's children as equal rows from the top.
    static void resetPosWithItemHeight(engine::ScrollView* view, float itemHeight, float margin);

    // --- Tag rows ---
    // Selection mode and show-position are the list's, shared by all its
    // rows: the last values given to an add are the list's from then on (a
    // list's callers give every row the same).
    // Appends a row (no node, not selected), marked as new for a moment.
    // When the list shows its top (or is within one row of it), the newest
    // rows are brought into view; otherwise the list keeps the user's place
    // and counts the row as unseen.
    void addItem(TagData tag, const engine::Size& size, bool selectionMode, bool showPosition);
    // The same for many rows (unmarked), laid out once at the end: the state
    // afterwards is that of adding them one by one.
    void addItems(const std::vector<TagData>& tags, const engine::Size& size, bool selectionMode,
                  bool showPosition);
    // The rows of a long log read after the newest ones were shown: room
    // for `count` rows that go below every row there is (and for the rows
    // added after them, so that the whole list is held once). They wait,
    // out of the list, until `showOlderRows()`.
    void beginOlderRows(std::size_t count);
    // Appends rows to those waiting, oldest first.
    void addOlderRows(std::span<const TagData> tags, const engine::Size& size, bool selectionMode,
                      bool showPosition);
    std::size_t getOlderRowCount() const { return olderRows_.size(); }
    // The rows waiting, oldest first: rows 0, 1, ... of the log once shown.
    std::span<const TagItem> getOlderRows() const { return olderRows_; }
    // Puts the waiting rows below every row there is, keeping what the view
    // shows where it is. Costs what the rows already in the list cost, not
    // what the waiting ones do.
    void showOlderRows();
    // Forgets the waiting rows.
    void dropOlderRows();
    // Drops every row node and lays the tag rows out again (after removing
    // rows, for one).
    void resetInnerS();
    // Per frame: gives a node to each row coming into view and takes it from
    // each row leaving it (half a row of slack above and below).
    void updateItems(float dt);

    // The rows, oldest first. Their tags may be changed in place; their
    // heights and flags are the list's (below). Rows are removed only
    // through the list, which keeps its running total of heights.
    std::span<TagItem> getTagItems() { return tagItems_; }
    std::span<const TagItem> getTagItems() const { return tagItems_; }
    std::size_t getTagItemCount() const { return tagItems_.size(); }
    // Removes the rows for which `remove` is true, keeping the order of the
    // rest and what is selected among them; every row node goes (call
    // `resetInnerS()` to lay the rest out). Returns how many were removed.
    std::size_t removeTagItemsIf(const std::function<bool(const TagItem&)>& remove);
    // The same for the selected rows.
    std::size_t removeSelectedTagItems();
    float getRowHeight(std::size_t index) const {
        return rowHeights_.empty() ? tagRowHeight_ : rowHeights_[index];
    }

    // Selection mode of every row. Only the list's state: row nodes in view
    // are their owner's to change (`LOGItem::startSelect`); nodes made from
    // now on show it.
    bool getSelectionMode() const { return selectionMode_; }
    void setSelectionMode(bool on) { selectionMode_ = on; }
    bool getShowPosition() const { return showPosition_; }
    // Whether row `index` is ticked. Setting it leaves a node in view as it
    // is (`LOGItem::selectIt` sets both); a node made later shows it.
    bool isRowSelected(std::size_t index) const {
        return index < selected_.size() && selected_[index];
    }
    void setRowSelected(std::size_t index, bool on);
    // Every row, or every row shown (all of them without an index).
    void selectAllRows(bool on);
    void selectShownRows(bool on);
    std::size_t getSelectedRowCount() const { return selectedCount_; }
    // Forgets every tag row and its node; the scrolled content is emptied.
    void clearTagItems();
    // Room for `count` tag rows in all, so that rows added up to that count
    // in batches take no more memory than they need.
    void reserveTagItems(std::size_t count);
    // The row whose current node is `node`, or null.
    TagItem* getTagByNode(const engine::Node* node);
    std::optional<std::size_t> getRowIndexByNode(const engine::Node* node);
    // The node showing row `index` now, or null while it is out of view.
    LOGItem* getRowNode(std::size_t index) const;
    // Rows that have a node now, in no particular order.
    std::size_t getLiveRowCount() const { return liveRows_.size(); }

    // Shows only the rows at `rows` (indices of the tag rows, ascending),
    // stacked as the whole list would be: an index, the rows stay where
    // they are. Rows added meanwhile show only once `appendShownRow` names
    // them. Removing rows ends the index (its positions would be stale).
    void setShownRows(std::vector<std::uint32_t> rows);
    void appendShownRow(std::uint32_t index);
    void showAllRows();
    bool isShowingSubset() const { return subset_; }
    // The rows shown, in list order: the index, or every row.
    std::size_t getShownRowCount() const { return subset_ ? shownRows_.size() : tagItems_.size(); }
    std::size_t shownRowAt(std::size_t position) const {
        return subset_ ? shownRows_[position] : position;
    }
    const std::vector<std::uint32_t>& getShownRows() const { return shownRows_; }

    // Called for each row node made, after the list has filled it, with the
    // index of its tag row: the owner adds what the row alone cannot know.
    using RowDecorator = std::function<void(LOGItem* node, std::size_t index)>;
    void setRowDecorator(RowDecorator decorator) { rowDecorator_ = std::move(decorator); }

    // Whether the top of the content is in view, within one row, or being
    // scrolled to.
    bool isNearTop() const;
    // Scrolls to the newest rows (the top); the unseen rows count as seen.
    void scrollToTop();
    // Rows added while the user looked further down, until the list is back
    // at its top.
    int getUnseenRowCount() const { return unseenRows_; }
    // Told whenever the unseen count changes. One listener.
    void setUnseenRowsBack(std::function<void(int)> back) { unseenRowsBack_ = std::move(back); }
    // Whether the row at `index` (oldest first) still carries its new mark.
    bool isRowMarkedNew(std::size_t index) const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

  protected:
    bool handleTouchBegan(engine::Touch* touch) override;

  private:
    // A row that has a node. The list holds a reference to the node, so a
    // node taken out of the list by other hands is noticed, never dangling.
    struct LiveRow {
        std::size_t index;
        engine::RefPtr<LOGItem> node;
    };

    bool isOneByOne_ = false;
    float upDownSide_ = 0;
    int order_ = 0;
    std::vector<TagItem> tagItems_;
    // What a row has beside its record, kept for all rows at once: while
    // every row has one height (the log's rows do) that height is all there
    // is; once a row of another height comes, rowHeights_ holds each row's.
    float tagRowHeight_ = 0;
    std::vector<float> rowHeights_;
    bool selectionMode_ = false;
    bool showPosition_ = false;
    // One bit a row; rows past its end are not selected (most lists never
    // select any).
    std::vector<bool> selected_;
    std::size_t selectedCount_ = 0;
    // Rows waiting to go below the others, their height and (once those
    // differ) each one's.
    std::vector<TagItem> olderRows_;
    float olderHeight_ = 0;
    std::vector<float> olderHeights_;
    // Tag rows share one width: the last one given.
    float tagRowWidth_ = 0;
    std::vector<ScrollItem> scrollItems_;
    float lastItemHeight_ = 0;

    // The first summedRows_ shown rows are laid out. While they all have
    // one height (the log's rows do), row i starts at i * uniformHeight_
    // and nothing is kept per row; once heights differ, rowOffsets_[i] is
    // the sum of the heights before row i, and its last entry their total.
    std::size_t summedRows_ = 0;
    bool uniformRows_ = true;
    float uniformHeight_ = 0;
    std::vector<double> rowOffsets_;
    std::vector<LiveRow> liveRows_;
    std::vector<std::size_t> removedThisFrame_;
    bool subset_ = false;
    std::vector<std::uint32_t> shownRows_;
    RowDecorator rowDecorator_;

    struct NewRowMark {
        std::size_t index;
        float timeLeft;
    };
    std::vector<NewRowMark> newRowMarks_;
    int unseenRows_ = 0;
    std::function<void(int)> unseenRowsBack_;
    // The running automatic scroll is one to the top (ours).
    bool scrollingToTop_ = false;

    void noteRowHeights(std::size_t count, float height);
    std::size_t removeRowsWhere(const std::function<bool(std::size_t)>& remove);
    void rowsAdded(std::size_t count, bool followTop, float placeY);
    void setUnseenRows(int count);
    void ageNewRowMarks(float dt);
    float topPositionY() const;

    void syncRowOffsets();
    void resetRowOffsets();
    double rowOffset(std::size_t position) const {
        return uniformRows_ ? static_cast<double>(position) * uniformHeight_
                            : rowOffsets_[position];
    }
    double tagRowsHeight() const { return rowOffset(summedRows_); }
    void layOutTagRows();
    bool liveRowsValid() const;
    void rebuildLiveRows();
    void forgetRowNodes();
    void dropLiveRow(std::size_t live);
    void forgetNodeRow(const engine::Node* node);
    std::pair<std::size_t, std::size_t> rowsNear(double from, double to) const;
    std::pair<std::size_t, std::size_t> uniformRowsNear(double from, double to,
                                                        std::size_t count) const;
    void showRow(std::size_t index, float centreY);
};
