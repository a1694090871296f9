#include "pages/log/unsaved_tags.h"

#include <cstddef>

#include "pages/log/stored_log.h"

bool UnsavedTags::store(const TagData& tag) {
    if (wholeList_) {
        // The rows hold `tag` already.
        return storeWholeList();
    }
    if (!flush()) {
        // Behind the ones that wait, so the stored order stays the shown one.
        waiting_.push_back(tag);
        return false;
    }
    if (!stored_log::append(tag)) {
        waiting_.push_back(tag);
        return false;
    }
    return true;
}

bool UnsavedTags::storeWholeList() {
    // The rows hold every waiting tag too.
    waiting_.clear();
    wholeList_ = !stored_log::replace(rows_ ? rows_() : std::vector<TagData>{});
    return !wholeList_;
}

bool UnsavedTags::flush() {
    if (wholeList_) {
        return storeWholeList();
    }
    std::size_t saved = 0;
    while (saved < waiting_.size() && stored_log::append(waiting_[saved])) {
        ++saved;
    }
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(saved));
    return waiting_.empty();
}
