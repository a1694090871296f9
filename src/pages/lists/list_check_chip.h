#pragma once

namespace engine {
class Node;
}

// The way from the tag log to the check page: while an animal list is
// loaded, the log's search bar has a "Check list" chip beside the search
// field (the field gives it room), shown chosen while a check runs. It
// comes and goes with the lists.
namespace list_check_chip {

inline constexpr const char* kName = "Chip_ListCheck";
inline constexpr float kWidth = 128.0f;
inline constexpr float kGap = 8.0f;

// Adds the chip to the search bar `bar`, right of the search field `field`.
void attach(engine::Node* bar, engine::Node* field);

}  // namespace list_check_chip
