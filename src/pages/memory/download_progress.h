#pragma once

#include <string>

// The memory page's "how far is the download" text: a template from the
// language table with "{0}" for the records fetched and "{1}" for the
// records the scanner holds, numbers grouped by thousands ("120 / 3 200").
namespace download_progress {

inline constexpr const char* kTextId = "Memory_DownloadProgress";

// `value` with its digits grouped by three, joined by a no-break space so a
// wrapping label never splits a number.
std::string groupedNumber(long long value);

// `pattern` with every "{0}" replaced by `done` and every "{1}" by `total`;
// anything else in it is kept as it is.
std::string progressText(const std::string& pattern, int done, int total);

}  // namespace download_progress
