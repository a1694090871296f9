#pragma once

#include <string>
#include <string_view>

// What a message dialog's title says for the message it carries: what
// happened, in a few words ("Battery low", "Failed", "Done"). A message
// without an entry keeps the general title "Warning".
namespace dialog_titles {

inline constexpr const char* kGeneralTitleId = "Warning";
// A one-button notice's button.
inline constexpr const char* kOkId = "Btn_OK";

// The text id of the title for the message of id `infoId`.
std::string titleIdFor(std::string_view infoId);

}  // namespace dialog_titles
