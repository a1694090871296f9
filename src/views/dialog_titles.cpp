/*
 * Finds the title's text id for a message id by searching a small constant table from the top.
 */
#include "views/dialog_titles.h"

#include <array>
#include <utility>

namespace dialog_titles {

namespace {

// Messages may share a title: SetFail and ExportFailed both give Title_Failed.
constexpr std::array<std::pair<std::string_view, const char*>, 8> kTitles{{
    {"SetSuccess", "Title_Done"},
    {"SetFail", "Title_Failed"},
    {"ExportFailed", "Title_Failed"},
    {"NoData", "Title_NoData"},
    {"BatteryWarnning", "Title_BatteryLow"},
    {"MemoryWarnning", "Title_MemoryFull"},
    {"ConnectStateNo", "Title_ConnectionLost"},
    {"Label_LogUnreadable", "StoreDamagedTitle"},
}};

}  // namespace

std::string titleIdFor(std::string_view infoId) {
    for (const auto& [info, title] : kTitles) {
        if (info == infoId) {
            return title;
        }
    }
    // The empty id ends up here too.
    return kGeneralTitleId;
}

}  // namespace dialog_titles
