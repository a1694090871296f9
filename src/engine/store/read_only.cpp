/*
 * Reads one byte value, and if asked one text value, out of a settings file without changing it.
 * Both reads run inside a single read transaction on a connection opened only for reading, so they
 * see the same snapshot. The outputs are cleared first and cleared again on failure, so a caller
 * doesn't get half a value.
 */
#include "engine/store/read_only.h"

#include <sys/stat.h>

#include "engine/store/database.h"

namespace engine::store {

namespace {

// An entry of another kind under the key counts as Absent, and its number is then not used as a
// length.
Lookup readBytesOf(Database& db, const std::string& key, std::vector<unsigned char>& value) {
    Entry entry;
    Lookup lookup = db.readEntry(key, entry);
    if (lookup == Lookup::Found && entry.kind != Kind::Bytes) {
        lookup = Lookup::Absent;
    }
    if (lookup == Lookup::Found) {
        lookup = db.readBytes(key, entry.number, value);
    }
    return lookup;
}

// A missing text, or an entry of another kind, is not an error: the answer is Found and `text`
// keeps the empty value the caller gave it.
Lookup readTextOf(Database& db, const std::string& key, std::string& text) {
    Entry entry;
    const Lookup lookup = db.readEntry(key, entry);
    if (lookup == Lookup::Found && entry.kind == Kind::String) {
        text = entry.text;
    }
    return lookup == Lookup::Failed ? Lookup::Failed : Lookup::Found;
}

}  // namespace

ReadOnlyResult readBytesAndTextReadOnly(const std::string& path, const std::string& key,
                                        std::vector<unsigned char>& value,
                                        const std::string& textKey, std::string& text,
                                        std::string& problem) {
    value.clear();
    text.clear();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        problem = "no such file";
        return ReadOnlyResult::NoFile;
    }
    Database db;
    if (!db.openToRead(path)) {
        problem = "cannot be opened";
        return ReadOnlyResult::Failed;
    }
    if (!db.beginRead()) {
        problem = "cannot be read";
        return ReadOnlyResult::Failed;
    }
    Lookup lookup = readBytesOf(db, key, value);
    // The text is read only after the bytes did not fail, and even when they are Absent. Its
    // failure overrides both outcomes.
    if (lookup != Lookup::Failed && !textKey.empty() &&
        readTextOf(db, textKey, text) == Lookup::Failed) {
        lookup = Lookup::Failed;
    }
    // Ends the snapshot only after both reads, since a read after this could see a newer state.
    db.endRead();
    switch (lookup) {
        case Lookup::Found:
            return ReadOnlyResult::Found;
        case Lookup::Absent:
            value.clear();
            return ReadOnlyResult::Absent;
        case Lookup::Failed:
            break;
    }
    value.clear();
    text.clear();
    problem = "damaged or unreadable";
    return ReadOnlyResult::Failed;
}

ReadOnlyResult readBytesReadOnly(const std::string& path, const std::string& key,
                                 std::vector<unsigned char>& value, std::string& problem) {
    std::string unused;
    return readBytesAndTextReadOnly(path, key, value, "", unused, problem);
}

}  // namespace engine::store
