#include "pages/log/stored_log.h"

#include <algorithm>
#include <cstring>

#include "engine/settings_store.h"
#include "protocol/tag_rules.h"

namespace stored_log {

namespace {

const unsigned char* bytesOf(const TagData& tag) {
    return reinterpret_cast<const unsigned char*>(&tag);
}

}  // namespace

void registerWithStore() {
    engine::SettingsStore::setRecordSizeForKey(kKey, kRecordSize, tag_rules::isTagRecord);
}

// Into `tags`, whose room is used again: the start-up pass reads the log a
// batch at a time into one vector.
void recordsInto(const std::vector<unsigned char>& bytes, int firstRowNumber,
                 std::vector<TagData>& tags) {
    // One pass over the records: a long log is larger than the caches.
    const std::size_t count = bytes.size() / kRecordSize;
    tags.clear();
    tags.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        TagData tag;
        std::memcpy(&tag, bytes.data() + i * kRecordSize, kRecordSize);
        if (firstRowNumber > 0) {
            tag.rowNumber = firstRowNumber + static_cast<int>(i);
        }
        tags.push_back(tag);
    }
}

std::vector<TagData> recordsOf(const std::vector<unsigned char>& bytes, int firstRowNumber) {
    std::vector<TagData> tags;
    recordsInto(bytes, firstRowNumber, tags);
    return tags;
}

std::vector<TagData> readAll(int firstRowNumber) {
    return recordsOf(engine::SettingsStore::getInstance()->getDataForKey(kKey), firstRowNumber);
}

std::size_t storedCount() {
    return engine::SettingsStore::getInstance()->getDataSizeForKey(kKey) / kRecordSize;
}

bool readInBatches(int firstRowNumber,
                   const std::function<void(const std::vector<TagData>&)>& take) {
    // A record may lie across the seam of two pieces: its first part waits
    // in `partial`.
    unsigned char partial[kRecordSize];
    std::size_t partialLength = 0;
    int next = firstRowNumber;
    std::vector<TagData> batch;
    auto add = [&](const unsigned char* record) {
        TagData tag;
        std::memcpy(&tag, record, kRecordSize);
        if (firstRowNumber > 0) {
            tag.rowNumber = next++;
        }
        batch.push_back(tag);
    };
    const auto status = engine::SettingsStore::getInstance()->readDataInPieces(
        kKey, [&](const unsigned char* bytes, std::size_t length) {
            batch.clear();
            batch.reserve(length / kRecordSize + 1);
            std::size_t at = 0;
            if (partialLength > 0) {
                const std::size_t part = std::min(kRecordSize - partialLength, length);
                std::memcpy(partial + partialLength, bytes, part);
                partialLength += part;
                at = part;
                if (partialLength == kRecordSize) {
                    add(partial);
                    partialLength = 0;
                }
            }
            for (; at + kRecordSize <= length; at += kRecordSize) {
                add(bytes + at);
            }
            if (at < length) {
                partialLength = length - at;
                std::memcpy(partial, bytes + at, partialLength);
            }
            if (!batch.empty()) {
                take(batch);
            }
        });
    return status != engine::SettingsStore::ReadStatus::Failed;
}

bool readRange(std::size_t first, std::size_t count, int firstRowNumber,
               std::vector<TagData>& out) {
    std::vector<unsigned char> bytes;
    return readRange(first, count, firstRowNumber, out, bytes);
}

bool readRange(std::size_t first, std::size_t count, int firstRowNumber, std::vector<TagData>& out,
               std::vector<unsigned char>& bytes) {
    if (engine::SettingsStore::getInstance()->readDataRange(kKey, first * kRecordSize,
                                                            count * kRecordSize, bytes) !=
        engine::SettingsStore::ReadStatus::Found) {
        return false;
    }
    recordsInto(bytes, firstRowNumber, out);
    return true;
}

bool append(const TagData& tag) {
    using Status = engine::SettingsStore::ReadStatus;
    auto* store = engine::SettingsStore::getInstance();
    std::size_t size = 0;
    const Status sizeStatus = store->readDataSize(kKey, size);
    if (sizeStatus == Status::Failed) {
        // Writing anything now could replace records that are only unreadable.
        return false;
    }
    if (size % kRecordSize != 0) {
        // A record appended after a partial one would be read at the wrong
        // offset, and so would every later one: drop the partial tail first.
        std::vector<unsigned char> value;
        if (store->readData(kKey, value) != Status::Found) {
            return false;
        }
        value.resize(value.size() - value.size() % kRecordSize);
        value.insert(value.end(), bytesOf(tag), bytesOf(tag) + kRecordSize);
        return store->setDataForKey(kKey, value.data(), value.size());
    }
    if (store->appendDataForKey(kKey, bytesOf(tag), kRecordSize)) {
        return true;
    }
    if (sizeStatus == Status::Found && size > 0) {
        // A byte value is there and the append was refused: the write
        // failed, and rewriting the value would fail or lose it the same way.
        return false;
    }
    // The key holds a value of another kind, which reads as no bytes: the
    // log starts anew with this record, as a rewrite of the whole value would.
    return store->setDataForKey(kKey, bytesOf(tag), kRecordSize);
}

bool replace(const std::vector<TagData>& tags) {
    std::vector<unsigned char> value(tags.size() * kRecordSize);
    if (!tags.empty()) {
        std::memcpy(value.data(), tags.data(), value.size());
    }
    return engine::SettingsStore::getInstance()->setDataForKey(kKey, value.data(), value.size());
}

}  // namespace stored_log
