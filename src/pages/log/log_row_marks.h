#pragma once

#include "pages/log/repeat_reads.h"

class LOGItem;

// What the tag log adds to a row beyond the tag itself: a repeated read's
// "2×" badge with the time of the first read, and the fever highlight (a
// red tint, the temperature in red and a mark beside it, so the colour is
// not the only sign). The nodes are in the row's layout, hidden by default.
namespace log_row_marks {

void showRepeat(LOGItem* row, const ReadMark& mark);
void showFever(LOGItem* row);

}  // namespace log_row_marks
