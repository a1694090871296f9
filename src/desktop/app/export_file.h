#pragma once

#include <functional>
#include <string>

// Writing a file so that a reader never sees half of it: the content goes
// into a hidden temp file beside the target, is flushed to the disk, and
// only then takes the target's name.
namespace desktop::export_file {

enum class Outcome { Written, Exists, Failed };

struct Result {
    Outcome outcome = Outcome::Failed;
    // Why not, in a few words (the system's own, e.g. "No space left on device").
    std::string reason;
};

// Fills the temp file at the given path; false with `reason` set when it
// could not. The file exists and is empty when this is called.
using Writer = std::function<bool(const std::string& temp, std::string& reason)>;

// Writes `path` through `write`. With `replace` false an existing `path` is
// never touched (Exists), also one that appears while writing. On anything
// but Written the temp file is gone and `path` is as it was.
Result writeAside(const std::string& path, bool replace, const Writer& write);

// A Writer of `bytes`.
Writer bytesWriter(std::string bytes);

}  // namespace desktop::export_file
