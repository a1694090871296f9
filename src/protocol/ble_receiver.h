#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "protocol/scanner_info.h"
#include "protocol/tag_data.h"

// Receives every decoded byte frame from the link manager, lets the sender
// complete the matching request, parses the frame by its command code into
// the scanner's record and tells the pages through one callback per kind of
// news. Each setter replaces the previous callback of its kind.
//
// Parsers take whole byte frames (start mark, L, code, data, checksum, end
// mark). They never read past `len`; a frame too short to carry the value
// its code needs leaves the record as it was and calls nothing, except a
// stored-tags reply (0x40, 0x41), which is still reported, with an empty
// list and the header fields it lacks as 0.
class BLEReceiver {
  public:
    using SetBack = std::function<void(bool)>;
    using BatteryLevelBack = std::function<void(std::string, int, bool)>;
    using ScannerInfoBack = std::function<void(ScannerInfo*, char)>;
    using TagNumBack = std::function<void(int)>;
    using MemoryFullBack = std::function<void(std::string, double)>;
    using DeleteSuccessBack = std::function<void(int)>;
    using SomeTagsBack =
        std::function<void(std::string, unsigned char, int, int, std::vector<TagData>)>;
    using TagDatBack = std::function<void(std::string, TagData)>;

    static constexpr int kTagRecordSize = 16;
    // Given to the tag-count callback for a count reply too short to hold
    // the count: the count failed, and the record keeps its last count.
    static constexpr int kCountUnreadable = -1;

    static BLEReceiver* getInstance();

    // The record for uuid, made with the defaults when absent. The pointer
    // stays valid for the life of the process.
    ScannerInfo* getScanner(const std::string& uuid);

    // Every scanner record back to its defaults (in place, so the pointers
    // stay valid) and no set-reply awaited; keeps the app's callbacks.
    void reset();

    // The dispatcher installed as the link manager's frame callback.
    void receiveFrame(const std::string& name, const std::string& uuid, unsigned char* frame,
                      int len);

    void setSetBack(SetBack callback) { setBack = std::move(callback); }
    SetBack getSetBack() const { return setBack; }
    void setBatteryLevelBack(BatteryLevelBack callback) { batteryLevelBack = std::move(callback); }
    BatteryLevelBack getBatteryLevelBack() const { return batteryLevelBack; }
    void setGetScannerInfo(ScannerInfoBack callback) { getScannerInfo = std::move(callback); }
    ScannerInfoBack getGetScannerInfo() const { return getScannerInfo; }
    void setGetTagNumBack(TagNumBack callback) { getTagNumBack = std::move(callback); }
    TagNumBack getGetTagNumBack() const { return getTagNumBack; }
    void setMemoryFullBack(MemoryFullBack callback) { memoryFullBack = std::move(callback); }
    MemoryFullBack getMemoryFullBack() const { return memoryFullBack; }
    void setDeleteSuccessBack(DeleteSuccessBack callback) {
        deleteSuccessBack = std::move(callback);
    }
    DeleteSuccessBack getDeleteSuccessBack() const { return deleteSuccessBack; }
    void setGetSomeTagsBack(SomeTagsBack callback) { getSomeTagsBack = std::move(callback); }
    SomeTagsBack getGetSomeTagsBack() const { return getSomeTagsBack; }
    void setTagDatBack(TagDatBack callback) { tagDatBack = std::move(callback); }
    TagDatBack getTagDatBack() const { return tagDatBack; }
    // Live records dropped because they cannot be tags (unknown type, a
    // date that cannot exist), since the start.
    int getDroppedLiveRecords() const { return droppedLiveRecords; }

    void ReceiveBatteryLevel(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveeBTStatus(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveeBTAddress(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveePINCode(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveeLastTagNumber(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveeWriteEnableStatus(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveDateAndTime(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveFirmwareVersion(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveHardwareVersion(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveSoundOnOffStatus(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveAutoOffTimerValue(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveDeviceName(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveTemperatureDisplayUnit(const std::string& uuid, const unsigned char* frame,
                                       int len);
    void ReceiveBatteryLowWarning(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveMemoryFullWarning(const std::string& uuid, const unsigned char* frame, int len);

    // Tag records: live read 0x73, one stored record 0x40, a block 0x41.
    void ReceiveTagData(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveOneTagData(const std::string& uuid, const unsigned char* frame, int len);
    void ReceiveEightTagData(const std::string& uuid, const unsigned char* frame, int len);
    // Decodes one 16-byte tag record, in the scanner's temperature unit,
    // stamped with the phone's current position.
    static TagData decodeTagData(const unsigned char* record, const ScannerInfo* scanner);

  private:
    BLEReceiver() = default;
    void init();
    void receiveStatus(const unsigned char* frame, int len);
    void receiveEraseReport(const unsigned char* frame, int len);
    void receiveStoredTags(const std::string& uuid, const unsigned char* frame, int len,
                           int maxRecords);
    void notifyScannerInfo(ScannerInfo* scanner, unsigned char code);

    std::map<std::string, ScannerInfo> scanners;

    SetBack setBack;
    BatteryLevelBack batteryLevelBack;
    ScannerInfoBack getScannerInfo;
    TagNumBack getTagNumBack;
    MemoryFullBack memoryFullBack;
    DeleteSuccessBack deleteSuccessBack;
    SomeTagsBack getSomeTagsBack;
    TagDatBack tagDatBack;
    int droppedLiveRecords = 0;
};
