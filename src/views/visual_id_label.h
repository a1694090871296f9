#pragma once

#include "protocol/tag_data.h"

namespace engine {
class Node;
}

// The animal a tag row's tag belongs to, from the imported animal lists:
// its visual ID (and name) beside the tag type ("Text_visual"). While the
// log is checked against a list, a read that is not on that list says so
// there instead, in red. Rows of tags no list knows show nothing extra.
namespace visual_id_label {

inline constexpr const char* kLabel = "Text_visual";

void fill(engine::Node* row, const TagData& tag);

// Keeps the rows of `list` up to date: whenever the animal lists change
// (an import, a removal, the start or end of a check), the rows shown are
// filled anew. Added to `page`, the listening ends with it.
void followLists(engine::Node* page, engine::Node* list);

}  // namespace visual_id_label
