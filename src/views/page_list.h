#pragma once

#include "views/my_scroll_view.h"

namespace engine {
class Node;
}

// The scroll list of a tab page (the log, the memory, the scanner list):
// the window's full width between the tab bar below and the page's header
// above, so it fits any screen height.
namespace page_list {

inline constexpr float kBottom = 130.0f;        // the tab bar's height
inline constexpr float kHeaderHeight = 132.0f;  // the page header's height

// A list in that frame, added to `page`; null when it cannot be made.
MyScrollView* addTo(engine::Node* page);

}  // namespace page_list
