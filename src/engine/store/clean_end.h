#pragma once

#include <string>

// Whether the last run that wrote a settings file ended cleanly: a marker
// beside the file ("settings.db.closed") is written once everything is
// checkpointed into the main file, and removed before the next write. A
// file whose marker is there and whose WAL is empty has not been written
// since; anything else (a kill, a crash, a power cut mid-run) counts as an
// unclean end, and so does a marker that could not be written or removed
// in time: both mistakes only make the next start check the file sooner.
namespace engine::store {

std::string cleanEndName(const std::string& path);

// True when the marker is there and the file has no WAL with frames in it.
bool endedCleanly(const std::string& path);
// Writes the marker; false when it could not be.
bool markCleanEnd(const std::string& path);
// Removes the marker (before a write); false when it stays.
bool clearCleanEnd(const std::string& path);

}  // namespace engine::store
