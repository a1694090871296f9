#include "engine/store/read_only.h"

#include <sys/stat.h>

#include "engine/store/database.h"

namespace engine::store {

ReadOnlyResult readBytesReadOnly(const std::string& path, const std::string& key,
                                 std::vector<unsigned char>& value, std::string& problem) {
    value.clear();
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
    Entry entry;
    Lookup lookup = db.readEntry(key, entry);
    if (lookup == Lookup::Found && entry.kind != Kind::Bytes) {
        lookup = Lookup::Absent;
    }
    if (lookup == Lookup::Found) {
        lookup = db.readBytes(key, entry.number, value);
    }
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
    problem = "damaged or unreadable";
    return ReadOnlyResult::Failed;
}

}  // namespace engine::store
