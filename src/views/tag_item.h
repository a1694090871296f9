#pragma once

#include "engine/types.h"
#include "protocol/tag_data.h"

class LOGItem;

// One tag row of `MyScrollView`. The list keeps one of these per tag and
// gives it a row node only while the row is in view.
struct TagItem {
    TagData tag;
    engine::Size size;
    // The row node showing it, or none while the row is off screen. Managed
    // by the list: set when the row comes into view, cleared when it leaves.
    LOGItem* node = nullptr;
    bool selectionMode = false;
    bool selected = false;
    bool showPosition = false;
};
