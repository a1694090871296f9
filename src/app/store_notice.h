#pragma once

#include <cstddef>
#include <optional>

class MainScene;

// When the settings store found its file damaged and rebuilt it, shows the
// one-button result dialog on the main scene: stored data was damaged and
// set aside, and how many logged tags were kept (`kept` when the log page
// stored more than the salvage kept, the report's count otherwise). The
// dialog holds the app's busy flag until it is closed. False when there is
// nothing to tell (or no dialog could be made).
bool showStoreRecoveryNotice(MainScene* scene, std::optional<std::size_t> kept = {});
