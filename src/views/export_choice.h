#pragma once

#include <functional>

// The export button's question: a spreadsheet (.xlsx), the CSV text file,
// or nothing. Shown over everything like the other dialogs, named
// "WARNNING_action" so that closing the open dialog closes it too.
namespace export_choice {

inline constexpr const char* kLayout = "Public/ExportChoice.csb";

enum class Kind { Spreadsheet, Csv };

// Calls `chosen` with the user's pick, after the dialog has gone; nothing
// when the user cancels.
void show(std::function<void(Kind)> chosen);

}  // namespace export_choice
