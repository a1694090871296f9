#pragma once

#include <string>
#include <vector>

// Reading a settings file that another process may be writing: a tool beside
// the running app takes what it needs and leaves the file as it found it.
namespace engine::store {

enum class ReadOnlyResult {
    Found,
    // The file holds no byte value under the key.
    Absent,
    // There is no file at the path.
    NoFile,
    // The file cannot be opened or read, or the value does not read whole.
    Failed,
};

// The whole byte value of `key` in the settings file at `path`, read as one
// snapshot without writing to the file (no recovery, no checkpoint), so an
// app writing it at the same time is neither disturbed nor seen half-way.
// On anything but Found, `value` is empty and `problem` says why in a few
// words.
ReadOnlyResult readBytesReadOnly(const std::string& path, const std::string& key,
                                 std::vector<unsigned char>& value, std::string& problem);

// The same, and the text value of `textKey` from the same snapshot, so the
// two always agree (a log and the sessions over it). `text` is empty when
// the file holds no text under `textKey`; a text that cannot be read makes
// the whole read Failed.
ReadOnlyResult readBytesAndTextReadOnly(const std::string& path, const std::string& key,
                                        std::vector<unsigned char>& value,
                                        const std::string& textKey, std::string& text,
                                        std::string& problem);

}  // namespace engine::store
