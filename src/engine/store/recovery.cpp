#include "engine/store/recovery.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "engine/local_time.h"

namespace engine::store {

namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm"};

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string timeStamp() {
    const LocalTime now = getLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}

bool nameIsFree(const std::string& candidate) {
    if (exists(candidate)) {
        return false;
    }
    for (const char* suffix : kCompanions) {
        if (exists(candidate + suffix)) {
            return false;
        }
    }
    return true;
}

// The bytes of a value from its first chunk on, up to the first chunk that
// does not read back, and no longer than `length`.
std::vector<unsigned char> readablePrefix(Database& db, const std::string& key,
                                          std::int64_t length) {
    std::vector<unsigned char> prefix;
    std::vector<unsigned char> chunk;
    for (std::int64_t index = 0; static_cast<std::int64_t>(prefix.size()) < length; ++index) {
        if (!db.readChunk(key, index, chunk)) {
            break;
        }
        const auto wanted =
            static_cast<std::size_t>(length - static_cast<std::int64_t>(prefix.size()));
        prefix.insert(prefix.end(), chunk.begin(),
                      chunk.begin() + static_cast<std::ptrdiff_t>(std::min(wanted, chunk.size())));
    }
    return prefix;
}

void readValues(Database& damaged, const std::map<std::string, std::size_t>& recordSizes,
                std::vector<SalvagedValue>& values, StoreRecovery& report) {
    for (auto& [key, entry] : damaged.readableEntries()) {
        if (entry.kind != Kind::Bytes) {
            values.push_back({key, entry, {}});
            report.salvagedKeys.push_back(key);
            continue;
        }
        const auto rule = recordSizes.find(key);
        const std::size_t recordSize = rule != recordSizes.end() ? rule->second : 0;
        const std::int64_t length = entry.number;
        std::vector<unsigned char> bytes;
        bool keep = length >= 0 && damaged.readBytes(key, length, bytes) == ReadStatus::Found;
        if (recordSize > 0 && length >= 0) {
            if (!keep) {
                bytes = readablePrefix(damaged, key, length);
            }
            const std::size_t stored = static_cast<std::size_t>(length) / recordSize;
            const std::size_t kept = bytes.size() / recordSize;
            bytes.resize(kept * recordSize);
            report.records[key] = {kept, stored};
            keep = keep || kept > 0;
        }
        if (!keep) {
            report.lostKeys.push_back(key);
            continue;
        }
        entry.number = static_cast<std::int64_t>(bytes.size());
        values.push_back({key, entry, std::move(bytes)});
        report.salvagedKeys.push_back(key);
    }
}

}  // namespace

bool setAside(const std::string& path, std::vector<std::string>& moved) {
    const std::string base = path + ".damaged-" + timeStamp();
    std::string target = base;
    for (int number = 2; !nameIsFree(target); ++number) {
        target = base + "-" + std::to_string(number);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        return false;
    }
    moved.push_back(target);
    for (const char* suffix : kCompanions) {
        const std::string companion = path + suffix;
        if (!exists(companion)) {
            continue;
        }
        if (::rename(companion.c_str(), (target + suffix).c_str()) == 0) {
            moved.push_back(target + suffix);
        } else {
            // A journal left beside the fresh file would be read into it.
            ::unlink(companion.c_str());
        }
    }
    return true;
}

std::vector<SalvagedValue> salvage(const std::string& path,
                                   const std::map<std::string, std::size_t>& recordSizes,
                                   StoreRecovery& report) {
    std::vector<SalvagedValue> values;
    // Reading may create a "-wal" / "-shm" beside the set-aside file; those
    // go again afterwards, so that it is left as it was found.
    std::vector<std::string> created;
    for (const char* suffix : kCompanions) {
        if (!exists(path + suffix)) {
            created.push_back(path + suffix);
        }
    }
    Database damaged;
    if (damaged.openToRead(path)) {
        readValues(damaged, recordSizes, values, report);
    }
    damaged.close();
    for (const std::string& companion : created) {
        ::unlink(companion.c_str());
    }
    return values;
}

bool restore(Database& db, const std::vector<SalvagedValue>& values) {
    Transaction transaction(db);
    if (!transaction.begun()) {
        return false;
    }
    for (const SalvagedValue& value : values) {
        bool written = db.deleteChunks(value.key);
        switch (value.entry.kind) {
            case Kind::String:
                written = written && db.upsertText(value.key, value.entry.text);
                break;
            case Kind::Integer:
                written = written && db.upsertNumber(value.key, Kind::Integer, value.entry.number);
                break;
            case Kind::Bytes:
                written = written &&
                          db.writeBytes(value.key, 0, value.bytes.data(),
                                        static_cast<std::int64_t>(value.bytes.size())) &&
                          db.upsertNumber(value.key, Kind::Bytes,
                                          static_cast<std::int64_t>(value.bytes.size()));
                break;
        }
        if (!written) {
            return false;
        }
    }
    return transaction.commit();
}

}  // namespace engine::store
