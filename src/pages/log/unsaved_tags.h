#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "protocol/tag_data.h"

// The log page's tags that the store did not take: a live tag whose append
// failed waits here, in arrival order, and every later tag waits behind it,
// so the stored log never gets a gap. A delete whose save failed makes the
// whole list the thing to store. Each `flush` tries again, oldest first.
class UnsavedTags {
  public:
    // Every row of the page, in list order (what a whole-list save writes).
    using RowsSource = std::function<std::vector<TagData>()>;

    explicit UnsavedTags(RowsSource rows) : rows_(std::move(rows)) {}

    // Stores `tag`, already the last of the rows, after whatever still
    // waits; true when nothing waits now.
    [[nodiscard]] bool store(const TagData& tag);
    // Replaces the stored log by every row; on failure the whole list waits.
    [[nodiscard]] bool storeWholeList();
    // Tries what waits again; true when nothing waits afterwards.
    bool flush();

    bool empty() const { return waiting_.empty() && !wholeList_; }
    std::size_t waitingCount() const { return waiting_.size(); }
    // The tags that wait, oldest first.
    const std::vector<TagData>& waitingTags() const { return waiting_; }
    bool wholeListWaits() const { return wholeList_; }

  private:
    RowsSource rows_;
    std::vector<TagData> waiting_;
    bool wholeList_ = false;
};
