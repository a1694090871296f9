#pragma once

#include <string>
#include <vector>

// The layout files the app loads, checked once at launch so that a missing
// or broken one is named at once instead of surfacing as a page that
// silently does not open.
namespace layout_health {

// Every layout file the app's code loads by name.
const std::vector<std::string>& appLayouts();

// Checks every file of `appLayouts()` and writes one line per broken one to
// the error output; returns those lines (empty when all are sound).
std::vector<std::string> reportBrokenLayouts();

}  // namespace layout_health
