#pragma once

#include <string>
#include <vector>

#include "desktop/app/desktop_only.h"

namespace desktop {

// The headless tour of --screenshots DIR: no display, the app on SDL's
// software renderer, walked through every page and dialog by clicking what
// a user would click; one PNG per step, "NN-step-name.png", and a list of
// the steps, "tour.txt" (one line each: the file, or "skipped: why").
// Settings live in a scratch directory unless --data-dir names one; shared
// files go to DIR/shared. False when the tour could not run; a step that
// could not be done is listed as skipped.
bool runTour(const Options& options, const std::vector<std::string>& resourcePaths);

// The steps, in order, as the file names they write.
std::vector<std::string> tourStepFiles();

}  // namespace desktop
