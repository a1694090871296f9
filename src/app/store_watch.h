#pragma once

class MainScene;

// The app's settings store after start-up. Its whole-file check is owed
// when the last run ended cleanly: it runs once the first frame is drawn,
// on a connection of its own, while the app goes on. Damage found then, or
// by a read (a piece that does not match its checksum), is recovered at
// once as damage found at open is, and told the same way: the store notice,
// and the log page takes the rebuilt log (what it shows and what arrived
// meanwhile is kept).
namespace store_watch {

// Before anything opens the store: how it salvages the log, and that its
// whole-file check may wait for the first frame after a clean end.
void prepareStore();

// From the main scene's start-up, once its pages are made: tells a rebuild
// made while they loaded, and watches for later ones.
void start(MainScene* scene);

// The owed check's timer runs this often until the check is over.
inline constexpr float kCheckPollInterval = 0.05f;

}  // namespace store_watch
