#pragma once

namespace engine {
class Node;
class ImageView;
}  // namespace engine

// While a dialog or the busy indicator is up, the rest of the window is not
// for touching: the page lies under the dialog's own dimming, and the tab
// bar, drawn above the dialogs, gets a cover of the same dimming that takes
// every touch.
namespace modal_cover {

inline constexpr const char* kCoverName = "ModalCover";

// Whether a dialog (a message, the delete choice) or the busy indicator is
// shown on `scene` or on its top page.
bool isModalShown(const engine::Node* scene, const engine::Node* topPage);

// Takes every dialog and busy indicator off `parent` (shown or not).
void removeModals(engine::Node* parent);

// The cover for `tabBar` (a child of it, hidden); null without a tab bar.
engine::ImageView* addCover(engine::Node* tabBar);

}  // namespace modal_cover
