#pragma once

#include <string>
#include <string_view>

namespace engine {
class Node;
}

// Small steps the dialogs and pages share. Each one does nothing when the
// node it works on is missing, so a layout without the node gives a view
// that lacks that part instead of a crash.
namespace view_helpers {

// Sets the string of the text label `parent`/`name`.
void setLabelText(engine::Node* parent, std::string_view name, const std::string& text);
// Sets the title of the button `parent`/`name`.
void setButtonTitle(engine::Node* parent, std::string_view name, const std::string& text);
// Claims every touch that begins anywhere and keeps it from what lies
// behind `node` while the node is shown.
void swallowAllTouches(engine::Node* node);
// The window's centre in design units.
void placeAtWindowCentre(engine::Node* node);

}  // namespace view_helpers
