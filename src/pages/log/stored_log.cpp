#include "pages/log/stored_log.h"

#include <cstring>

#include "engine/settings_store.h"

namespace stored_log {

namespace {

const unsigned char* bytesOf(const TagData& tag) {
    return reinterpret_cast<const unsigned char*>(&tag);
}

}  // namespace

std::vector<TagData> recordsOf(const std::vector<unsigned char>& bytes, int firstRowNumber) {
    // One pass over the records: a long log is larger than the caches.
    const std::size_t count = bytes.size() / kRecordSize;
    std::vector<TagData> tags;
    tags.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        TagData tag;
        std::memcpy(&tag, bytes.data() + i * kRecordSize, kRecordSize);
        if (firstRowNumber > 0) {
            tag.rowNumber = firstRowNumber + static_cast<int>(i);
        }
        tags.push_back(tag);
    }
    return tags;
}

std::vector<TagData> readAll(int firstRowNumber) {
    return recordsOf(engine::SettingsStore::getInstance()->getDataForKey(kKey), firstRowNumber);
}

bool append(const TagData& tag) {
    auto* store = engine::SettingsStore::getInstance();
    if (store->appendDataForKey(kKey, bytesOf(tag), kRecordSize)) {
        return true;
    }
    // The key holds a value of another kind, which reads as no bytes: the
    // log starts anew with this record, as a rewrite of the whole value would.
    std::vector<unsigned char> value = store->getDataForKey(kKey);
    value.insert(value.end(), bytesOf(tag), bytesOf(tag) + kRecordSize);
    return store->setDataForKey(kKey, value.data(), value.size());
}

bool replace(const std::vector<TagData>& tags) {
    std::vector<unsigned char> value(tags.size() * kRecordSize);
    if (!tags.empty()) {
        std::memcpy(value.data(), tags.data(), value.size());
    }
    return engine::SettingsStore::getInstance()->setDataForKey(kKey, value.data(), value.size());
}

}  // namespace stored_log
