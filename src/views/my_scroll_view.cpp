#include "views/my_scroll_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/ref.h"
#include "engine/render/affine.h"
#include "views/log_item.h"

namespace {

// Room for `count` elements in one step, growing geometrically so that
// many small batches stay linear in all.
template <class T>
void reserveFor(std::vector<T>& values, std::size_t count) {
    if (values.capacity() < count) {
        values.reserve(std::max(count, 2 * values.capacity()));
    }
}

// The lowest point `node` and its descendants cover, in the node's parent's
// space: a row of a layout is often a size-less node whose pictures reach
// out around it.
float lowestPointOf(const engine::Node* node) {
    struct Pending {
        const engine::Node* node;
        engine::Affine toParent;  // from the node's own space
    };
    float lowest = std::numeric_limits<float>::infinity();
    // Depth first without recursion: layout trees may be deep.
    std::vector<Pending> pending{{node, node->getNodeToParentTransform()}};
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        const engine::Size size = current.node->getContentSize();
        for (const engine::Vec2 corner :
             {engine::Vec2{0, 0}, engine::Vec2{size.width, 0}, engine::Vec2{0, size.height},
              engine::Vec2{size.width, size.height}}) {
            lowest = std::min(lowest, current.toParent.apply(corner).y);
        }
        for (const engine::Node* child : current.node->getChildren()) {
            pending.push_back({child, current.toParent * child->getNodeToParentTransform()});
        }
    }
    return lowest;
}

}  // namespace

MyScrollView* MyScrollView::create() {
    return engine::createAutoreleased<MyScrollView>();
}

MyScrollView::~MyScrollView() = default;

bool MyScrollView::init() {
    return engine::ScrollView::init();
}

// --- Node rows ---

void MyScrollView::addItem(engine::Node* node, const engine::Size& size) {
    if (!node) {
        return;
    }
    scrollItems_.push_back(ScrollItem{node, size});
    lastItemHeight_ = size.height;
    addChild(node);
    setAllSwallowTouches(node, false);
    resetPos(true);
}

void MyScrollView::resetPos(bool animateLast) {
    float total = 2 * upDownSide_;
    for (const ScrollItem& item : scrollItems_) {
        total += item.size.height;
    }
    const engine::Vec2 start = getInnerContainerPosition();
    setInnerContainerSize(engine::Size{getContentSize().width, total});
    const float contentHeight = getInnerContainerSize().height;
    const float viewHeight = getContentSize().height;
    const bool bottomUp = order_ == 1;

    float offset = upDownSide_;
    for (std::size_t i = 0; i < scrollItems_.size(); ++i) {
        const ScrollItem& item = scrollItems_[i];
        const float h = item.size.height;
        const float x = item.size.width / 2;
        float y = 0;
        if (bottomUp) {
            y = (total < contentHeight ? offset + (contentHeight - total) : offset) + h / 2;
        } else {
            y = contentHeight - offset - h / 2;
        }
        if (animateLast && i + 1 == scrollItems_.size()) {
            item.node->setPosition(engine::Vec2{x, y + h});
            item.node->stopAllActions();
            item.node->runAction(engine::MoveTo::create(kSlideInTime, engine::Vec2{x, y}));
        } else if (isOneByOne_) {
            item.node->setPositionY(y);
        } else {
            item.node->stopAllActions();
            item.node->setPosition(engine::Vec2{x, y});
        }
        offset += h;
    }

    if (contentHeight <= viewHeight + 1) {
        return;
    }
    if (bottomUp) {
        setInnerContainerPosition(start);
        scrollToPosition(engine::Vec2{0, -(contentHeight - viewHeight)}, kNodeRowsScrollTime);
    } else {
        setInnerContainerPosition(engine::Vec2{0, -lastItemHeight_});
        scrollToPosition(engine::Vec2{0, 0}, kNodeRowsScrollTime);
    }
}

void MyScrollView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void MyScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    forgetRowNodes();
    scrollItems_.clear();
    engine::ScrollView::removeAllChildrenWithCleanup(cleanup);
    setInnerContainerSize(engine::Size{0, 0});
}

void MyScrollView::removeChild(engine::Node* child, bool cleanup) {
    if (!child) {
        return;
    }
    if (!liveRowsValid()) {
        rebuildLiveRows();
    }
    // Keep the child alive until it is detached, whoever else lets it go.
    engine::RefPtr<engine::Node> keep(child);
    for (std::size_t i = 0; i < liveRows_.size(); ++i) {
        if (liveRows_[i].node.get() == child) {
            dropLiveRow(i);
            break;
        }
    }
    forgetNodeRow(child);
    engine::ScrollView::removeChild(child, cleanup);
}

void MyScrollView::forgetNodeRow(const engine::Node* node) {
    std::erase_if(scrollItems_, [node](const ScrollItem& item) { return item.node == node; });
}

void MyScrollView::setAllSwallowTouches(engine::Node* node, bool swallow) {
    if (!node) {
        return;
    }
    // Depth first without recursion: layout trees may be deep.
    std::vector<engine::Node*> pending{node};
    while (!pending.empty()) {
        engine::Node* current = pending.back();
        pending.pop_back();
        if (current->isWidget()) {
            static_cast<engine::Widget*>(current)->setSwallowTouches(swallow);
        }
        const auto& children = current->getChildren();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void MyScrollView::resetSize(engine::ScrollView* view) {
    if (!view) {
        return;
    }
    const float d = kDesignHeight - engine::Director::getInstance()->getWinSize().height;
    const engine::Size viewSize = view->getContentSize();
    const engine::Size innerSize = view->getInnerContainerSize();
    std::vector<engine::Vec2> positions;
    // The empty room below the lowest child: on a shorter window the content
    // gives up at most that much, so no row ends up below the content. On a
    // taller one it gains nothing: its rows need no more room than they had,
    // and only a view grown past the content makes it taller (to the view).
    float roomBelow = std::numeric_limits<float>::infinity();
    for (const engine::Node* child : view->getChildren()) {
        positions.push_back(child->getPosition());
        roomBelow = std::min(roomBelow, lowestPointOf(child));
    }
    const float given = d > 0 ? std::min(d, std::max(roomBelow, 0.0f)) : 0.0f;

    const float viewHeight = viewSize.height - d;
    view->setContentSize(engine::Size{viewSize.width, viewHeight});
    const float innerHeight = std::max(innerSize.height - given, viewHeight);
    view->setInnerContainerSize(engine::Size{innerSize.width, innerHeight});
    // Rows keep their distance from the top of the content.
    const float shift = innerHeight - innerSize.height;
    const auto& children = view->getChildren();
    for (std::size_t i = 0; i < children.size() && i < positions.size(); ++i) {
        children[i]->setPosition(engine::Vec2{positions[i].x, positions[i].y + shift});
    }
}

void MyScrollView::resetPosWithItemHeight(engine::ScrollView* view, float itemHeight,
                                          float margin) {
    if (!view) {
        return;
    }
    const auto& children = view->getChildren();
    const auto count = static_cast<float>(children.size());
    view->setInnerContainerSize(
        engine::Size{view->getContentSize().width, 2 * margin + count * itemHeight});
    const engine::Size inner = view->getInnerContainerSize();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const float y = inner.height - margin - (static_cast<float>(i) + 0.5f) * itemHeight;
        children[i]->setPosition(engine::Vec2{inner.width / 2, y});
    }
}

// --- Tag rows ---

void MyScrollView::addItem(TagData tag, const engine::Size& size, bool selectionMode,
                           bool showPosition) {
    const bool followTop = isNearTop();
    const float placeY = getInnerContainerPosition().y;
    tagRowWidth_ = size.width;
    selectionMode_ = selectionMode;
    showPosition_ = showPosition;
    noteRowHeights(1, size.height);
    tagItems_.push_back(TagItem{.tag = tag});
    newRowMarks_.push_back(NewRowMark{tagItems_.size() - 1, kNewRowMarkTime});
    // Under an index the row shows only once the index names it.
    rowsAdded(subset_ ? 0 : 1, followTop, placeY);
}

void MyScrollView::addItems(const std::vector<TagData>& tags, const engine::Size& size,
                            bool selectionMode, bool showPosition) {
    if (tags.empty()) {
        return;
    }
    const bool followTop = isNearTop();
    const float placeY = getInnerContainerPosition().y;
    reserveFor(tagItems_, tagItems_.size() + tags.size());
    tagRowWidth_ = size.width;
    selectionMode_ = selectionMode;
    showPosition_ = showPosition;
    noteRowHeights(tags.size(), size.height);
    for (const TagData& tag : tags) {
        tagItems_.push_back(TagItem{.tag = tag});
    }
    // Adding one by one would re-lay the list out after each row; the
    // container ends up at the same place and scrolls to the same target.
    rowsAdded(subset_ ? 0 : tags.size(), followTop, placeY);
}

void MyScrollView::noteRowHeights(std::size_t count, float height) {
    // Called before `count` rows of `height` are appended.
    const std::size_t rows = tagItems_.size();
    if (rows == 0) {
        rowHeights_ = {};
        tagRowHeight_ = height;
        return;
    }
    if (rowHeights_.empty()) {
        if (height == tagRowHeight_) {
            return;
        }
        reserveFor(rowHeights_, rows + count);
        rowHeights_.assign(rows, tagRowHeight_);
    }
    reserveFor(rowHeights_, rows + count);
    rowHeights_.insert(rowHeights_.end(), count, height);
}

void MyScrollView::beginOlderRows(std::size_t count) {
    olderRows_.clear();
    olderHeight_ = 0;
    olderHeights_ = {};
    // The rows there are, and some for live tags after them: a list that
    // grows by doubling would hold a second copy of every row meanwhile.
    // Room not yet written costs no memory.
    olderRows_.reserve(count + tagItems_.size() + std::max<std::size_t>(1024, count / 16));
}

void MyScrollView::addOlderRows(std::span<const TagData> tags, const engine::Size& size,
                                bool selectionMode, bool showPosition) {
    if (tags.empty()) {
        return;
    }
    if (olderRows_.empty()) {
        olderHeight_ = size.height;
        olderHeights_ = {};
    } else if (olderHeights_.empty() && size.height != olderHeight_) {
        olderHeights_.assign(olderRows_.size(), olderHeight_);
    }
    if (!olderHeights_.empty()) {
        olderHeights_.insert(olderHeights_.end(), tags.size(), size.height);
    }
    tagRowWidth_ = size.width;
    selectionMode_ = selectionMode;
    showPosition_ = showPosition;
    reserveFor(olderRows_, olderRows_.size() + tags.size());
    for (const TagData& tag : tags) {
        olderRows_.push_back(TagItem{.tag = tag});
    }
}

void MyScrollView::dropOlderRows() {
    olderRows_ = {};
    olderHeights_ = {};
}

void MyScrollView::showOlderRows() {
    if (olderRows_.empty()) {
        dropOlderRows();
        return;
    }
    const float fromTop = getInnerContainerPosition().y - topPositionY();
    const bool followTop = scrollingToTop_ && isAutoScrolling();
    removeAllChildren();
    const std::size_t added = olderRows_.size();
    if (tagRowWidth_ <= 0) {
        tagRowWidth_ = LOGItem::getSize().width;
    }
    // Rows of one height below rows of the same height: the offsets stay a
    // multiple of it, and no row needs to be looked at again.
    syncRowOffsets();
    const bool stillUniform = !subset_ && olderHeights_.empty() && olderHeight_ > 0 &&
                              uniformRows_ && (summedRows_ == 0 || uniformHeight_ == olderHeight_);
    // The heights go below in the same way: one for all while all share it.
    if (tagItems_.empty()) {
        rowHeights_ = std::move(olderHeights_);
        tagRowHeight_ = olderHeight_;
    } else if (!olderHeights_.empty() || !rowHeights_.empty() || olderHeight_ != tagRowHeight_) {
        std::vector<float> heights = std::move(olderHeights_);
        if (heights.empty()) {
            heights.assign(added, olderHeight_);
        }
        reserveFor(heights, added + tagItems_.size());
        if (rowHeights_.empty()) {
            heights.insert(heights.end(), tagItems_.size(), tagRowHeight_);
        } else {
            heights.insert(heights.end(), rowHeights_.begin(), rowHeights_.end());
        }
        rowHeights_ = std::move(heights);
    }
    // Rows ticked among the newest while the older ones were read stay
    // ticked: the older rows come below them unticked.
    if (!selected_.empty()) {
        selected_.insert(selected_.begin(), added, false);
    }
    reserveFor(olderRows_, olderRows_.size() + tagItems_.size());
    olderRows_.insert(olderRows_.end(), tagItems_.begin(), tagItems_.end());
    tagItems_.swap(olderRows_);
    dropOlderRows();
    // Everything that points at rows by place moves up by what came below.
    for (NewRowMark& mark : newRowMarks_) {
        mark.index += added;
    }
    for (std::uint32_t& index : shownRows_) {
        index += static_cast<std::uint32_t>(added);
    }
    if (stillUniform) {
        uniformHeight_ = olderHeight_;
        summedRows_ = tagItems_.size();
    } else {
        resetRowOffsets();
        syncRowOffsets();
    }
    setInnerContainerSize(engine::Size{0, static_cast<float>(tagRowsHeight() + 2.0 * upDownSide_)});
    if (followTop) {
        scrollToTop();
    } else {
        // The same distance from the top: the rows in view stay in view.
        setInnerContainerPosition(engine::Vec2{0, topPositionY() + fromTop});
    }
    // The rows in view get their nodes again now, not on the next frame:
    // whoever asked for the older rows may look at what is shown.
    updateItems(0);
}

void MyScrollView::rowsAdded(std::size_t count, bool followTop, float placeY) {
    if (followTop) {
        resetInnerS();
        return;
    }
    // Rows are stacked upwards from the bottom of the content, so with the
    // content where it was, every row the user looks at stays put and the
    // new ones grow above, out of view.
    removeAllChildren();
    syncRowOffsets();
    setInnerContainerSize(engine::Size{0, static_cast<float>(tagRowsHeight() + 2.0 * upDownSide_)});
    setInnerContainerPosition(engine::Vec2{0, placeY});
    setUnseenRows(unseenRows_ + static_cast<int>(count));
}

float MyScrollView::topPositionY() const {
    return getContentSize().height - getInnerContainerSize().height;
}

bool MyScrollView::isNearTop() const {
    if (scrollingToTop_ && isAutoScrolling()) {
        return true;
    }
    const float fromTop = getInnerContainerPosition().y - topPositionY();
    return fromTop <= LOGItem::getSize().height + 1;
}

void MyScrollView::scrollToTop() {
    scrollToPosition(engine::Vec2{0, topPositionY()}, kTagRowsScrollTime);
    scrollingToTop_ = true;
    setUnseenRows(0);
}

void MyScrollView::setUnseenRows(int count) {
    if (count == unseenRows_) {
        return;
    }
    unseenRows_ = count;
    if (unseenRowsBack_) {
        const std::function<void(int)> back = unseenRowsBack_;
        back(count);
    }
}

bool MyScrollView::isRowMarkedNew(std::size_t index) const {
    return std::any_of(newRowMarks_.begin(), newRowMarks_.end(),
                       [index](const NewRowMark& mark) { return mark.index == index; });
}

void MyScrollView::ageNewRowMarks(float dt) {
    for (std::size_t i = 0; i < newRowMarks_.size();) {
        NewRowMark& mark = newRowMarks_[i];
        mark.timeLeft -= dt;
        if (mark.timeLeft > 0) {
            ++i;
            continue;
        }
        if (LOGItem* node = getRowNode(mark.index)) {
            node->markNew(false);
        }
        newRowMarks_[i] = newRowMarks_.back();
        newRowMarks_.pop_back();
    }
}

bool MyScrollView::handleTouchBegan(engine::Touch* touch) {
    // A touch stops our scroll to the top; what runs after it is not ours.
    scrollingToTop_ = false;
    return engine::ScrollView::handleTouchBegan(touch);
}

void MyScrollView::resetInnerS() {
    removeAllChildren();
    syncRowOffsets();
    layOutTagRows();
}

std::size_t MyScrollView::removeTagItemsIf(const std::function<bool(const TagItem&)>& remove) {
    return removeRowsWhere([this, &remove](std::size_t index) { return remove(tagItems_[index]); });
}

std::size_t MyScrollView::removeSelectedTagItems() {
    if (selectedCount_ == 0) {
        removeAllChildren();
        return 0;
    }
    return removeRowsWhere([this](std::size_t index) { return isRowSelected(index); });
}

std::size_t MyScrollView::removeRowsWhere(const std::function<bool(std::size_t)>& remove) {
    removeAllChildren();
    // One pass moves each kept row, its height and its tick down to its
    // new place; `remove` sees row `index` before anything is written there.
    const std::size_t rows = tagItems_.size();
    const bool keepHeights = !rowHeights_.empty();
    const bool keepTicks = !selected_.empty();
    if (keepTicks) {
        selected_.resize(rows, false);
    }
    std::size_t kept = 0;
    std::size_t ticked = 0;
    for (std::size_t index = 0; index < rows; ++index) {
        if (remove(index)) {
            continue;
        }
        if (kept != index) {
            tagItems_[kept] = tagItems_[index];
            if (keepHeights) {
                rowHeights_[kept] = rowHeights_[index];
            }
        }
        if (keepTicks) {
            const bool on = selected_[index];
            selected_[kept] = on;
            ticked += on ? 1 : 0;
        }
        ++kept;
    }
    const std::size_t removed = rows - kept;
    tagItems_.erase(tagItems_.begin() + static_cast<std::ptrdiff_t>(kept), tagItems_.end());
    if (keepTicks) {
        selected_.resize(kept);
        selectedCount_ = ticked;
    }
    if (keepHeights) {
        rowHeights_.resize(kept);
        // The rows left may all share one height again.
        const auto differs = [this](float h) { return h != rowHeights_.front(); };
        if (kept == 0 || std::none_of(rowHeights_.begin(), rowHeights_.end(), differs)) {
            if (kept > 0) {
                tagRowHeight_ = rowHeights_.front();
            }
            rowHeights_ = {};
        }
    }
    if (removed > 0) {
        subset_ = false;
        shownRows_.clear();
        resetRowOffsets();
        syncRowOffsets();
        // The marks point at rows by place; the places have moved.
        newRowMarks_.clear();
        setUnseenRows(0);
    }
    return removed;
}

void MyScrollView::reserveTagItems(std::size_t count) {
    tagItems_.reserve(count);
}

void MyScrollView::clearTagItems() {
    removeAllChildren();
    tagItems_.clear();
    rowHeights_ = {};
    selected_ = {};
    selectedCount_ = 0;
    dropOlderRows();
    subset_ = false;
    shownRows_.clear();
    resetRowOffsets();
    newRowMarks_.clear();
    setUnseenRows(0);
}

void MyScrollView::setShownRows(std::vector<std::uint32_t> rows) {
    std::erase_if(rows, [this](std::uint32_t index) { return index >= tagItems_.size(); });
    shownRows_ = std::move(rows);
    subset_ = true;
    resetRowOffsets();
    resetInnerS();
}

void MyScrollView::appendShownRow(std::uint32_t index) {
    if (!subset_ || index >= tagItems_.size() ||
        (!shownRows_.empty() && shownRows_.back() >= index)) {
        return;
    }
    const bool followTop = isNearTop();
    const float placeY = getInnerContainerPosition().y;
    shownRows_.push_back(index);
    rowsAdded(1, followTop, placeY);
}

void MyScrollView::showAllRows() {
    if (!subset_) {
        return;
    }
    subset_ = false;
    shownRows_.clear();
    shownRows_.shrink_to_fit();
    resetRowOffsets();
    resetInnerS();
}

void MyScrollView::syncRowOffsets() {
    // Rows are only ever appended between removals, so the offsets known
    // so far stay right and only the new rows are summed.
    // With an index the offsets are those of the shown rows.
    const std::size_t shown = getShownRowCount();
    if (summedRows_ > shown) {
        resetRowOffsets();
    }
    // Every row of the list has one height, so the shown ones do too.
    if (rowHeights_.empty() && uniformRows_ && tagRowHeight_ > 0 &&
        (summedRows_ == 0 || uniformHeight_ == tagRowHeight_)) {
        uniformHeight_ = tagRowHeight_;
        summedRows_ = shown;
        return;
    }
    for (std::size_t i = summedRows_; i < shown; ++i) {
        const float h = getRowHeight(shownRowAt(i));
        if (uniformRows_ && h > 0 && (i == 0 || h == uniformHeight_)) {
            uniformHeight_ = h;
            continue;
        }
        if (uniformRows_) {
            // The first row of another height: from here on every offset
            // is kept.
            reserveFor(rowOffsets_, shown + 1);
            rowOffsets_.clear();
            for (std::size_t j = 0; j <= i; ++j) {
                rowOffsets_.push_back(static_cast<double>(j) * uniformHeight_);
            }
            uniformRows_ = false;
        }
        reserveFor(rowOffsets_, shown + 1);
        rowOffsets_.push_back(rowOffsets_.back() + h);
    }
    summedRows_ = shown;
}

void MyScrollView::resetRowOffsets() {
    summedRows_ = 0;
    uniformRows_ = true;
    uniformHeight_ = 0;
    rowOffsets_.clear();
}

void MyScrollView::layOutTagRows() {
    const auto total = static_cast<float>(tagRowsHeight() + 2.0 * upDownSide_);
    setInnerContainerSize(engine::Size{0, total});
    const float contentHeight = getInnerContainerSize().height;
    const float viewHeight = getContentSize().height;
    if (contentHeight > viewHeight) {
        scrollToPosition(engine::Vec2{0, -(contentHeight - viewHeight)}, kTagRowsScrollTime);
    } else {
        scrollToPosition(engine::Vec2{0, 0}, kTagRowsScrollTime);
    }
    scrollingToTop_ = true;
    setUnseenRows(0);
}

bool MyScrollView::liveRowsValid() const {
    return std::all_of(liveRows_.begin(), liveRows_.end(),
                       [this](const LiveRow& row) { return row.index < tagItems_.size(); });
}

void MyScrollView::rebuildLiveRows() {
    // Rows are removed only through the list, which lets their nodes go
    // first; a node whose row is gone all the same is let go here.
    std::erase_if(liveRows_, [this](const LiveRow& row) { return row.index >= tagItems_.size(); });
}

void MyScrollView::dropLiveRow(std::size_t live) {
    // The list's reference to the node goes with the entry.
    liveRows_[live] = std::move(liveRows_.back());
    liveRows_.pop_back();
}

void MyScrollView::forgetRowNodes() {
    if (!liveRowsValid()) {
        rebuildLiveRows();
    }
    while (!liveRows_.empty()) {
        dropLiveRow(liveRows_.size() - 1);
    }
}

TagItem* MyScrollView::getTagByNode(const engine::Node* node) {
    const std::optional<std::size_t> index = getRowIndexByNode(node);
    return index ? &tagItems_[*index] : nullptr;
}

std::optional<std::size_t> MyScrollView::getRowIndexByNode(const engine::Node* node) {
    if (!node) {
        return std::nullopt;
    }
    if (!liveRowsValid()) {
        rebuildLiveRows();
    }
    for (const LiveRow& row : liveRows_) {
        if (row.node.get() == node) {
            return row.index;
        }
    }
    return std::nullopt;
}

void MyScrollView::setRowSelected(std::size_t index, bool on) {
    if (index >= tagItems_.size()) {
        return;
    }
    if (index >= selected_.size()) {
        if (!on) {
            return;
        }
        selected_.resize(tagItems_.size(), false);
    }
    if (selected_[index] == on) {
        return;
    }
    selected_[index] = on;
    if (on) {
        ++selectedCount_;
    } else {
        --selectedCount_;
    }
}

void MyScrollView::selectAllRows(bool on) {
    selected_.clear();
    selectedCount_ = 0;
    if (on) {
        selected_.assign(tagItems_.size(), true);
        selectedCount_ = tagItems_.size();
    }
}

void MyScrollView::selectShownRows(bool on) {
    if (!subset_) {
        selectAllRows(on);
        return;
    }
    for (const std::uint32_t index : shownRows_) {
        setRowSelected(index, on);
    }
}

LOGItem* MyScrollView::getRowNode(std::size_t index) const {
    // A handful of rows are in view: a walk over them is the cheapest look-up.
    for (const LiveRow& row : liveRows_) {
        if (row.index == index) {
            return row.node.get();
        }
    }
    return nullptr;
}

std::pair<std::size_t, std::size_t> MyScrollView::rowsNear(double from, double to) const {
    // Rows whose span [offset, offset + height] meets (from, to), found on
    // the running offsets; a little slack on both sides, since the exact
    // test that follows is done in the list's own float arithmetic.
    const std::size_t count = getShownRowCount();
    if (uniformRows_) {
        return uniformRowsNear(from, to, count);
    }
    const auto begin = rowOffsets_.begin();
    // First row ending above `from`: its end is offset[i + 1].
    const auto firstEnd =
        std::upper_bound(begin + 1, begin + static_cast<std::ptrdiff_t>(count) + 1, from);
    const auto first = static_cast<std::size_t>(firstEnd - (begin + 1));
    // Rows starting below `to`.
    const auto lastStart = std::lower_bound(begin, begin + static_cast<std::ptrdiff_t>(count), to);
    const auto end = static_cast<std::size_t>(lastStart - begin);
    return {first, end};
}

std::pair<std::size_t, std::size_t> MyScrollView::uniformRowsNear(double from, double to,
                                                                  std::size_t count) const {
    // The same answer as the search on kept offsets, from row i spanning
    // [i * h, (i + 1) * h]: the division gives the place, the steps make it
    // exact whatever the division rounded to.
    const double h = uniformHeight_;
    if (count == 0 || h <= 0) {
        return {0, 0};
    }
    const auto clampedRow = [count](double row) {
        if (!(row > 0)) {
            return std::size_t{0};
        }
        return row >= static_cast<double>(count) ? count : static_cast<std::size_t>(row);
    };
    // First row ending above `from`.
    std::size_t first = clampedRow(std::floor(from / h));
    while (first > 0 && static_cast<double>(first) * h > from) {
        --first;
    }
    while (first < count && static_cast<double>(first + 1) * h <= from) {
        ++first;
    }
    // Rows starting below `to`.
    std::size_t end = clampedRow(std::ceil(to / h));
    while (end > 0 && static_cast<double>(end - 1) * h >= to) {
        --end;
    }
    while (end < count && static_cast<double>(end) * h < to) {
        ++end;
    }
    return {first, end};
}

void MyScrollView::updateItems(float /*dt*/) {
    if (tagItems_.empty()) {
        return;
    }
    syncRowOffsets();
    if (!liveRowsValid()) {
        rebuildLiveRows();
    }
    const float viewHeight = getContentSize().height;
    const float contentHeight = getInnerContainerSize().height;
    const float py = getInnerContainerPosition().y;
    const float side = upDownSide_;
    // The rows' own heights, as the offsets that place them are summed from.
    const float stack = static_cast<float>(tagRowsHeight()) + side;
    const float bottom = stack < contentHeight ? contentHeight - stack : side;

    // Shown rows that have left the view give their node back.
    removedThisFrame_.clear();
    for (std::size_t i = 0; i < liveRows_.size();) {
        const LiveRow row = liveRows_[i];
        if (row.node->getParent() != getInnerContainer()) {
            // Taken out by other hands: the row has no node any more.
            dropLiveRow(i);
            continue;
        }
        const float h = getRowHeight(row.index);
        const float y = py + row.node->getPositionY();
        if (y < -h / 2 || y > viewHeight + h / 2) {
            removedThisFrame_.push_back(row.index);
            // `row` keeps the node alive until it is out of the list.
            dropLiveRow(i);
            engine::ScrollView::removeChild(row.node.get(), true);
        } else {
            ++i;
        }
    }

    // Rows in view that have none get one, oldest first.
    const double slack = 64.0 + 1e-6 * (std::fabs(py) + std::fabs(bottom) + contentHeight);
    const double from = -static_cast<double>(py) - bottom - slack;
    const double to = static_cast<double>(viewHeight) - py - bottom + slack;
    const auto [first, end] = rowsNear(from, to);
    for (std::size_t position = first; position < end; ++position) {
        const std::size_t index = shownRowAt(position);
        if (getRowNode(index) != nullptr ||
            std::find(removedThisFrame_.begin(), removedThisFrame_.end(), index) !=
                removedThisFrame_.end()) {
            continue;
        }
        const float h = getRowHeight(index);
        const float centreY = bottom + static_cast<float>(rowOffset(position)) + h / 2;
        const float y = py + centreY;
        if (-h / 2 < y && y < viewHeight + h / 2) {
            showRow(index, centreY);
        }
    }
}

void MyScrollView::showRow(std::size_t index, float centreY) {
    LOGItem* node = LOGItem::createLOGItem();
    if (!node) {
        return;
    }
    node->setShowPosition(showPosition_);
    node->initTagDatas(tagItems_[index].tag, this);
    node->setPosition(engine::Vec2{tagRowWidth_ / 2, centreY});
    node->startSelect(selectionMode_);
    // Not yet the row's node: the tick is shown, not written back.
    node->selectIt(isRowSelected(index));
    node->markNew(isRowMarkedNew(index));
    if (rowDecorator_) {
        rowDecorator_(node, index);
    }
    addChild(node);
    setAllSwallowTouches(node, false);
    liveRows_.push_back(LiveRow{index, engine::RefPtr<LOGItem>(node)});
}

void MyScrollView::onEnter() {
    engine::ScrollView::onEnter();
    unscheduleUpdate();
    scheduleUpdate();
}

void MyScrollView::onExit() {
    unscheduleUpdate();
    engine::ScrollView::onExit();
}

void MyScrollView::update(float dt) {
    if (scrollingToTop_ && !isAutoScrolling()) {
        scrollingToTop_ = false;
    }
    // Back at the top by the user's own hand: nothing is unseen any more.
    if (unseenRows_ > 0 && isNearTop()) {
        setUnseenRows(0);
    }
    ageNewRowMarks(dt);
    updateItems(dt);
}
