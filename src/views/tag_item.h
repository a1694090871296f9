#pragma once

#include "protocol/tag_data.h"

class LOGItem;

// One tag row of `MyScrollView`. The list keeps one of these per tag and
// gives it a row node only while the row is in view.
// A million of these may be held, so it carries only what a row needs: the
// record, its node while in view, its height (the list keeps one row width)
// and three flags.
struct TagItem {
    TagData tag;
    // The row node showing it, or none while the row is off screen. Managed
    // by the list: set when the row comes into view, cleared when it leaves.
    LOGItem* node = nullptr;
    float height = 0;
    bool selectionMode = false;
    bool selected = false;
    bool showPosition = false;
};

static_assert(sizeof(TagItem) <= sizeof(TagData) + 16,
              "a stored tag costs its record and a few bytes");
