#pragma once

// The one-button messages of the log page when storage fails it, each with
// the reason the settings store gave (no room, or the storage cannot be
// written). Each holds the app's busy flag until it is closed.
namespace save_notice {

enum class What {
    // Live tags are shown but their writes failed; they wait to be retried.
    TagsNotSaved,
    // A delete's save failed; the stored log is as it was.
    DeleteNotSaved,
    // The export file could not be written; nothing was shared.
    ExportFailed,
};

// `noRoom`: the storage is full; otherwise it cannot be written.
void show(What what, bool noRoom);

// Why the settings store's last write failed.
bool storeHadNoRoom();

}  // namespace save_notice
