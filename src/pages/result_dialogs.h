#pragma once

#include <string>

// The result messages and the busy indicator that the tag log and the memory
// page show over everything, on the main scene at the dialogs' z-order,
// centred in the window. Closing a message clears the main scene's busy
// flag.
namespace result_dialogs {

inline constexpr const char* kResultLayout = "Public/SuccessPop.csb";

// The success message: check-mark picture, no title, "SetSuccess", "OK".
void showSuccess();
// "NoData" with "OK": nothing to export or delete.
void showNoData();
// "SetFail", the layout's own title and button.
void showFailure();
// The language table's text `textId` with "OK".
void showMessage(const char* textId);

// The busy indicator ("Public/Loading.csb"); sets the main scene's busy flag.
void showBusy();
// Removes the main scene's busy indicator and any open message.
void closeBusyAndMessage();

}  // namespace result_dialogs
