// The log page after the store rebuilt a damaged file while the app ran.
#include <vector>

#include "pages/log/log_field_tools.h"
#include "pages/log/log_layer.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

std::optional<std::size_t> LOGLayer::storeRecovered() {
    if (list == nullptr) {
        return std::nullopt;
    }
    if (!storedLogUnreadable && !loadingOlder) {
        // The rows were read whole before the damage, and every tag since
        // is a row: they are the log, more of it than a salvage may keep.
        if (unsaved.storeWholeList()) {
            toldUnsaved = false;
            return list->getTagItemCount();
        }
        // They wait, and are stored at the next try.
        tellUnsavedOnce();
        return std::nullopt;
    }
    reloadFromStore();
    return std::nullopt;
}

void LOGLayer::reloadFromStore() {
    // Shown but not in the store yet: they stay rows, and keep waiting.
    const std::vector<TagData> waiting = unsaved.waitingTags();
    loadingOlder = false;
    unschedule(kLoadTimerKey);
    list->dropOlderRows();
    newestTags = {};
    olderCount = 0;
    if (isSelecting()) {
        leaveSelection();
        showNormalButtons();
    }
    list->clearTagItems();
    storedLogUnreadable = false;
    nextRowNumber = 1;
    initDataFromFile();
    finishLoading();
    if (storedLogUnreadable) {
        return;
    }
    for (TagData tag : waiting) {
        tag.rowNumber = nextRowNumber++;
        list->addItem(tag, LOGItem::getSize(), false, true);
    }
    if (fieldTools) {
        fieldTools->rowsRemoved();
    }
    updateEmptyNotice();
}
