#pragma once

#include "protocol/tag_data.h"

// One tag row of `MyScrollView`. The list keeps one of these per tag and
// gives it a row node only while the row is in view.
// A million of these may be held, so it carries only what a row needs: the
// record, its height (the list keeps one row width) and three flags. The
// node showing a row in view is the list's to know (`getRowNode`).
struct TagItem {
    TagData tag;
    float height = 0;
    bool selectionMode = false;
    bool selected = false;
    bool showPosition = false;
};

static_assert(sizeof(TagItem) <= sizeof(TagData) + 8,
              "a stored tag costs its record and a few bytes");
