#include "pages/log/stored_log.h"

#include <cstring>

#include "engine/settings_store.h"

namespace stored_log {

namespace {

const unsigned char* bytesOf(const TagData& tag) {
    return reinterpret_cast<const unsigned char*>(&tag);
}

}  // namespace

TagData recordAt(const std::vector<unsigned char>& bytes, std::size_t index) {
    TagData tag;
    std::memcpy(&tag, bytes.data() + index * kRecordSize, kRecordSize);
    return tag;
}

std::vector<TagData> recordsOf(const std::vector<unsigned char>& bytes) {
    std::vector<TagData> tags;
    tags.reserve(recordCount(bytes));
    for (std::size_t i = 0; i < recordCount(bytes); ++i) {
        tags.push_back(recordAt(bytes, i));
    }
    return tags;
}

std::vector<unsigned char> readBytes() {
    return engine::SettingsStore::getInstance()->getDataForKey(kKey);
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
