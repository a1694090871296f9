#pragma once

namespace engine {
class Node;
class Text;
}  // namespace engine

// What the memory page says where it has no rows: why the list is empty
// and what to do. Nothing while a count or download runs (the header tells
// its progress then) or while there are rows.
namespace memory_empty_note {

inline constexpr const char* kName = "Label_MemoryEmpty";
inline constexpr const char* kNoScannerId = "Memory_EmptyNoScanner";
inline constexpr const char* kNoRecordsId = "Memory_EmptyNoRecords";
inline constexpr const char* kRemovedId = "Memory_EmptyRemoved";

struct PageState {
    int rows = 0;
    bool busy = false;       // counting or downloading
    bool connected = false;  // a scanner is connected
    int stored = 0;          // records the connected scanner last said it holds
};

// The text id to show, or null for none.
const char* textIdFor(const PageState& state);

// A hidden, centred, wrapping label in the middle of `list`'s frame, added
// to `page`; null when it cannot be made.
engine::Text* addTo(engine::Node* page, const engine::Node* list);

// Shows the text for `state` on `label` (hides it for none).
void update(engine::Text* label, const PageState& state);

}  // namespace memory_empty_note
