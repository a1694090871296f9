#include <cstring>
#include <limits>

#include "engine/log/log.h"
#include "link/frame_codec.h"
#include "link/gps_manager.h"
#include "protocol/ble_receiver.h"
#include "protocol/frame_data.h"
#include "protocol/tag_rules.h"

namespace {

constexpr int kFdxB = 1;
constexpr int kFdxBWithTemperature = 2;
constexpr int kFahrenheit = 1;
constexpr float kNoTemperature = 999.0f;
constexpr int kNumberDigits = 12;
// Stored records begin after the header (record number, count byte).
constexpr int kFirstRecordOffset = 6;
// The shortest L that carries one record after the header.
constexpr int kMinLengthWithRecord = 20;

int bcd(unsigned char b) {
    return (b >> 4) * 10 + (b & 0x0F);
}

}  // namespace

TagData BLEReceiver::decodeTagData(const unsigned char* r, const ScannerInfo* scanner) {
    TagData tag;
    tag.temperature = kNoTemperature;
    tag.tagType = r[0];
    tag.year = bcd(r[1]);
    tag.month = bcd(r[2]);
    tag.day = bcd(r[3]);
    tag.hour = bcd(r[4]);
    tag.minute = bcd(r[5]);
    tag.second = bcd(r[6]);
    tag.recordNumber = r[7] * 256 + r[8];
    tag.temperatureUnit = scanner != nullptr ? scanner->temperatureUnit : -1;

    if (tag.tagType == kFdxBWithTemperature) {
        const float x = static_cast<float>(r[14]) * 112.0f / 100.0f + 233.0f;
        if (tag.temperatureUnit == kFahrenheit) {
            const auto tenths = static_cast<float>(static_cast<double>(x) * 1.8 + 320.0);
            tag.temperature = tenths / 10.0f;
        } else {
            tag.temperature = x / 10.0f;
        }
    }

    if (tag.tagType == kFdxB || tag.tagType == kFdxBWithTemperature) {
        long long value = 0;
        for (int i = 9; i < 14; ++i)
            value = value * 256 + r[i];
        unsigned char digits[kNumberDigits];
        int digitsLen = 0;
        frame_codec::changeLongLongToChar(value, digits, digitsLen, kNumberDigits);
        int packed = 0;
        frame_codec::changeAssicToCharEX(digits, kNumberDigits, tag.number, packed);
        tag.number[6] = 0;
        tag.numberLength = 6;
    } else {
        std::memcpy(tag.number, r + 9, 5);
        tag.number[5] = 0;
        tag.numberLength = 5;
    }

    const GPSPosition position = GPSManager::getInstance()->getGPSPosition();
    tag.longitude = position.longitude;
    tag.latitude = position.latitude;
    tag.positionExtra = position.positionExtra;
    return tag;
}

void BLEReceiver::ReceiveTagData(const std::string& uuid, const unsigned char* frame, int len) {
    const FrameData data(frame, len);
    if (!data.holds(kTagRecordSize))
        return;
    const TagData tag = decodeTagData(data.bytes(), getScanner(uuid));
    const std::string problem = tag_rules::problemOf(tag);
    if (!problem.empty()) {
        // A corrupted frame must not become an animal in the log.
        ++droppedLiveRecords;
        engine::log::warning("live tag record from %s dropped: %s (%d dropped so far)",
                             uuid.c_str(), problem.c_str(), droppedLiveRecords);
        return;
    }
    if (tagDatBack)
        tagDatBack(uuid, tag);
}

void BLEReceiver::ReceiveOneTagData(const std::string& uuid, const unsigned char* frame, int len) {
    receiveStoredTags(uuid, frame, len, 1);
}

void BLEReceiver::ReceiveEightTagData(const std::string& uuid, const unsigned char* frame,
                                      int len) {
    receiveStoredTags(uuid, frame, len, std::numeric_limits<int>::max());
}

// Both replies share one layout; a one-record reply simply has L = 20. Records
// are taken while they start below L, and only when the buffer holds them whole.
// The parser, not the frame's code byte, decides how many records are read.
void BLEReceiver::receiveStoredTags(const std::string& uuid, const unsigned char* frame, int len,
                                    int maxRecords) {
    if (frame == nullptr || len < 3)
        return;
    // A reply too short for its header still reaches the page, with an empty
    // list: the memory page's download is driven by this callback and must
    // learn that the block came back empty.
    const FrameData data(frame, len);
    const int recordNumber = data.holds(2) ? data[0] * 256 + data[1] : 0;
    const int count = data.holds(3) ? data[2] : 0;
    const int lengthByte = frame[1];
    std::vector<TagData> tags;
    if (lengthByte >= kMinLengthWithRecord) {
        const ScannerInfo* scanner = getScanner(uuid);
        for (int offset = kFirstRecordOffset;
             offset < lengthByte && offset + kTagRecordSize <= len &&
             static_cast<int>(tags.size()) < maxRecords;
             offset += kTagRecordSize) {
            tags.push_back(decodeTagData(frame + offset, scanner));
        }
    }
    if (getSomeTagsBack)
        getSomeTagsBack(uuid, frame[2], recordNumber, count, std::move(tags));
}
