#pragma once

#include "protocol/tag_data.h"

// One tag row of `MyScrollView`. The list keeps one of these per tag and
// gives it a row node only while the row is in view.
// A million of these may be held, so a row is its record and nothing more:
// what else a row has (its height, whether it is selected, the list's
// selection mode and show-position) the list keeps for all its rows, at a
// bit or so per row; the node showing a row in view is the list's to know
// (`getRowNode`).
struct TagItem {
    TagData tag;
};

static_assert(sizeof(TagItem) == sizeof(TagData), "a stored tag costs its record");
