/*
 * Turns the frames of the link manager into scanner records and calls to the pages. The first
 * getInstance() hooks receiveFrame() into the link manager, and from then on each frame goes to
 * the sender first and then by its code to one parser. Most parsers follow one pattern: check that
 * the data is long enough, write one value to the record of that uuid, then report the record with
 * the code. Warnings, set replies and erase reports skip the record and go straight to their
 * callback. Callbacks run inside receiveFrame(), so a slow one holds up the caller.
 */
#include "protocol/ble_receiver.h"

#include <algorithm>

#include "link/ble_handler.h"
#include "link/frame_codec.h"
#include "link/gps_manager.h"
#include "protocol/ble_sender.h"
#include "protocol/command_codes.h"
#include "protocol/frame_data.h"

using namespace command_code;

BLEReceiver* BLEReceiver::getInstance() {
    // The static is initialised once, even with several threads, and the object is never deleted,
    // so the `this` held by the frame callback stays valid. init() runs inside this
    // initialisation: nothing it calls may ask for BLEReceiver::getInstance() again, as
    // re-entering it is undefined behaviour.
    static BLEReceiver* instance = [] {
        auto* receiver = new BLEReceiver();
        receiver->init();
        return receiver;
    }();
    return instance;
}

void BLEReceiver::init() {
    // The result is not needed. The manager is fetched here so that it is there before the first
    // tag record, which is stamped with the phone's position.
    GPSManager::getInstance();
    BLEHandler::getInstance()->frameBack = [this](std::string name, std::string uuid,
                                                  unsigned char* frame, int len) {
        receiveFrame(name, uuid, frame, len);
    };
}

namespace {

ScannerInfo freshScanner() {
    ScannerInfo fresh;
    // Until the scanner reports its own clock, the record shows the phone's time at the moment it
    // was made. The text does not advance by itself.
    fresh.dateTime = localClockText(engine::getLocalTime());
    return fresh;
}

}  // namespace

ScannerInfo* BLEReceiver::getScanner(const std::string& uuid) {
    auto found = scanners.find(uuid);
    if (found == scanners.end()) {
        // A map does not move its elements when others are added, which keeps pointers handed out
        // earlier valid; a vector would break them. Merely asking for an unknown uuid creates its
        // record.
        found = scanners.emplace(uuid, freshScanner()).first;
    }
    return &found->second;
}

void BLEReceiver::reset() {
    for (auto& entry : scanners) {
        // The entries themselves stay, so scanners known before are still in the map, with default
        // values.
        entry.second = freshScanner();
    }
    setBack = {};
}

void BLEReceiver::receiveFrame(const std::string& /*name*/, const std::string& uuid,
                               unsigned char* frame, int len) {
    // The code is the third byte, after the start mark and L, so three bytes are the least that
    // can be dispatched. Whether the data is complete is left to each parser.
    if (frame == nullptr || len < 3)
        return;
    const unsigned char code = frame[2];
    // Comes before the parsing, so a request is completed even if its reply turns out too short to
    // use. It is also called for frames that no request asked for, such as live reads and
    // warnings.
    BLESender::getInstance()->receiveMsg(uuid, code, true);

    switch (code) {
        case kGetBatteryLevel:
            ReceiveBatteryLevel(uuid, frame, len);
            break;
        case kGetBTStatus:
            ReceiveeBTStatus(uuid, frame, len);
            break;
        case kGetBTAddress:
            ReceiveeBTAddress(uuid, frame, len);
            break;
        case kGetBTPinCode:
            ReceiveePINCode(uuid, frame, len);
            break;
        case kGetLastTagNumber:
            ReceiveeLastTagNumber(uuid, frame, len);
            break;
        case kGetWriteEnable:
            ReceiveeWriteEnableStatus(uuid, frame, len);
            break;
        case kGetDateAndTime:
            ReceiveDateAndTime(uuid, frame, len);
            break;
        case kGetFirmwareVersion:
            ReceiveFirmwareVersion(uuid, frame, len);
            break;
        case kGetHardwareVersion:
            ReceiveHardwareVersion(uuid, frame, len);
            break;
        case kGetSoundStatus:
            ReceiveSoundOnOffStatus(uuid, frame, len);
            break;
        case kGetAutoOffTimer:
            ReceiveAutoOffTimerValue(uuid, frame, len);
            break;
        case kGetDeviceName:
            ReceiveDeviceName(uuid, frame, len);
            break;
        case kGetTemperatureUnit:
            ReceiveTemperatureDisplayUnit(uuid, frame, len);
            break;
        case kGetOneTag:
            ReceiveOneTagData(uuid, frame, len);
            break;
        case kGetEightTags:
            ReceiveEightTagData(uuid, frame, len);
            break;
        case kBatteryLowWarning:
            ReceiveBatteryLowWarning(uuid, frame, len);
            break;
        case kMemoryFullWarning:
            ReceiveMemoryFullWarning(uuid, frame, len);
            break;
        case kTagRead:
            ReceiveTagData(uuid, frame, len);
            break;
        case kEraseReport:
            receiveEraseReport(frame, len);
            break;
        default:
            // Replies to the set commands share one parser and are recognised by their range, both
            // ends included. Any other code ends here without a callback.
            if (code >= kFirstSetStatus && code <= kSetTemperatureUnit)
                receiveStatus(frame, len);
            break;
    }
}

void BLEReceiver::notifyScannerInfo(ScannerInfo* scanner, unsigned char code) {
    // The check is needed because calling an empty std::function throws. The code tells the page
    // which field has just changed; where char is signed, a code of 0x80 or more arrives negative
    // and must be cast back before it is compared.
    if (getScannerInfo)
        getScannerInfo(scanner, static_cast<char>(code));
}

void BLEReceiver::ReceiveBatteryLevel(const std::string& uuid, const unsigned char* frame,
                                      int len) {
    const FrameData data(frame, len);
    if (!data.holds(1))
        return;
    const int level = data[0];
    // Pages read the previous level in this callback, so it runs before the write.
    if (batteryLevelBack)
        batteryLevelBack(uuid, level, false);
    ScannerInfo* scanner = getScanner(uuid);
    scanner->batteryLevel = level;
    notifyScannerInfo(scanner, kGetBatteryLevel);
}

void BLEReceiver::ReceiveeBTStatus(const std::string& uuid, const unsigned char* frame, int len) {
    const FrameData data(frame, len);
    if (!data.holds(1))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    // Any value but 0 counts as on, here and in the other on/off replies.
    scanner->btStatus = data[0] != 0;
    notifyScannerInfo(scanner, kGetBTStatus);
}

void BLEReceiver::ReceiveeBTAddress(const std::string& uuid, const unsigned char* frame, int len) {
    constexpr int kAddressBytes = 6;
    const FrameData data(frame, len);
    if (!data.holds(kAddressBytes))
        return;
    // Two characters for each byte, 12 in all, with no separators and no room for a closing zero.
    // The text must therefore be taken with its length, as below, and never as a C string.
    unsigned char hex[2 * kAddressBytes];
    // The conversion requires this argument; its value is not used here.
    short sum = 0;
    frame_codec::changeCharDataToAssic(data.bytes(), kAddressBytes, hex, sum);
    ScannerInfo* scanner = getScanner(uuid);
    scanner->btAddress.assign(reinterpret_cast<const char*>(hex), sizeof(hex));
    notifyScannerInfo(scanner, kGetBTAddress);
}

void BLEReceiver::ReceiveePINCode(const std::string& uuid, const unsigned char* frame, int len) {
    const FrameData data(frame, len);
    if (!data.holds(kPinLength))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    scanner->pinCode = data.text(kPinLength);
    notifyScannerInfo(scanner, kGetBTPinCode);
}

void BLEReceiver::ReceiveeLastTagNumber(const std::string& uuid, const unsigned char* frame,
                                        int len) {
    const FrameData data(frame, len);
    if (!data.holds(2)) {
        // The request counts as answered, so no time-out follows: the page
        // that waits must hear of the failure here.
        if (getTagNumBack)
            getTagNumBack(kCountUnreadable);
        return;
    }
    ScannerInfo* scanner = getScanner(uuid);
    // The high byte comes first: 0x01 0x2C is 1 * 256 + 44 = 300. Two bytes reach at most 65535,
    // so a real count can never be mistaken for the negative kCountUnreadable.
    scanner->lastTagNumber = data[0] * 256 + data[1];
    // This reply has its own callback in place of notifyScannerInfo(). It carries no uuid, so the
    // receiver of the number cannot tell from it which scanner answered.
    if (getTagNumBack)
        getTagNumBack(scanner->lastTagNumber);
}

void BLEReceiver::ReceiveeWriteEnableStatus(const std::string& uuid, const unsigned char* frame,
                                            int len) {
    const FrameData data(frame, len);
    if (!data.holds(1))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    scanner->writeEnable = data[0] != 0;
    notifyScannerInfo(scanner, kGetWriteEnable);
}

void BLEReceiver::ReceiveDateAndTime(const std::string& uuid, const unsigned char* frame, int len) {
    const FrameData data(frame, len);
    // All six values or none: a shorter reply does not leave a half-updated clock in the record.
    if (!data.holds(6))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    // Each byte holds two decimal digits, so 0x24 is read as 24 and not as 36.
    scanner->dateTime = formatScannerClock(data.bcd(0), data.bcd(1), data.bcd(2), data.bcd(3),
                                           data.bcd(4), data.bcd(5));
    notifyScannerInfo(scanner, kGetDateAndTime);
}

namespace {

std::string versionText(int major, int minor) {
    char text[32];
    // The minor part is padded to two digits, which keeps 1.05 and 1.50 apart. Two ints of up to
    // 11 characters, the dot and the closing zero need 24 bytes, so the buffer is large enough for
    // any values.
    std::snprintf(text, sizeof(text), "%d.%02d", major, minor);
    return text;
}

}  // namespace

void BLEReceiver::ReceiveFirmwareVersion(const std::string& uuid, const unsigned char* frame,
                                         int len) {
    const FrameData data(frame, len);
    // Both versions have to be present, two bytes each, or neither is changed.
    if (!data.holds(4))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    // The bytes 0x01 0x05 0x02 0x10 give "1.05" here and "2.10" for the second version.
    scanner->firmwareVersion = versionText(data.bcd(0), data.bcd(1));
    scanner->firmwareVersion2 = versionText(data.bcd(2), data.bcd(3));
    notifyScannerInfo(scanner, kGetFirmwareVersion);
}

void BLEReceiver::ReceiveHardwareVersion(const std::string& uuid, const unsigned char* frame,
                                         int len) {
    const FrameData data(frame, len);
    if (!data.holds(4))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    // Laid out like the firmware reply: major and minor of the first version, then of the second.
    scanner->hardwareVersion = versionText(data.bcd(0), data.bcd(1));
    scanner->hardwareVersion2 = versionText(data.bcd(2), data.bcd(3));
    notifyScannerInfo(scanner, kGetHardwareVersion);
}

void BLEReceiver::ReceiveSoundOnOffStatus(const std::string& uuid, const unsigned char* frame,
                                          int len) {
    const FrameData data(frame, len);
    if (!data.holds(1))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    scanner->soundEnable = data[0] != 0;
    notifyScannerInfo(scanner, kGetSoundStatus);
}

void BLEReceiver::ReceiveAutoOffTimerValue(const std::string& uuid, const unsigned char* frame,
                                           int len) {
    const FrameData data(frame, len);
    if (!data.holds(1))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    // A plain binary byte, 0 to 255, unlike the decimal digits of the clock and the versions.
    scanner->autoOffTime = data[0];
    notifyScannerInfo(scanner, kGetAutoOffTimer);
}

void BLEReceiver::ReceiveDeviceName(const std::string& uuid, const unsigned char* frame, int len) {
    const FrameData data(frame, len);
    // An empty name is a value too; only a frame without its header is not a reply.
    if (!data.holds(0))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    // The name has no fixed length: all the data of the frame belongs to it.
    scanner->deviceName = data.text(data.size());
    notifyScannerInfo(scanner, kGetDeviceName);
}

void BLEReceiver::ReceiveTemperatureDisplayUnit(const std::string& uuid, const unsigned char* frame,
                                                int len) {
    const FrameData data(frame, len);
    if (!data.holds(1))
        return;
    ScannerInfo* scanner = getScanner(uuid);
    // Stored as sent, without a range check. Tag records are decoded with the scanner's record at
    // hand, so a new unit affects the tags that arrive after it.
    scanner->temperatureUnit = data[0];
    notifyScannerInfo(scanner, kGetTemperatureUnit);
}

void BLEReceiver::ReceiveBatteryLowWarning(const std::string& uuid, const unsigned char* frame,
                                           int len) {
    const FrameData data(frame, len);
    if (!data.holds(1))
        return;
    // The true marks a warning, where a normal battery reply passes false. The value is read as
    // decimal digits, so 0x15 is 15, while ReceiveBatteryLevel() takes its byte as plain binary.
    // The record keeps the level of the last normal reply.
    if (batteryLevelBack)
        batteryLevelBack(uuid, data.bcd(0), true);
}

void BLEReceiver::ReceiveMemoryFullWarning(const std::string& uuid, const unsigned char* frame,
                                           int len) {
    const FrameData data(frame, len);
    if (!data.holds(2))
        return;
    if (memoryFullBack)
        memoryFullBack(uuid, data[0] * 256.0 + data[1]);
}

void BLEReceiver::receiveStatus(const unsigned char* frame, int len) {
    const FrameData data(frame, len);
    if (!data.holds(1))
        return;
    if (setBack)
        setBack(data[0] == 0);
}

void BLEReceiver::receiveEraseReport(const unsigned char* frame, int len) {
    const FrameData data(frame, len);
    if (!data.holds(2))
        return;
    if (deleteSuccessBack) {
        // A copy: the page removes its callback when the erase ends.
        const DeleteSuccessBack callback = deleteSuccessBack;
        // The first byte counts hundreds here, not 256s as in the count reply: bytes 3 and 25 give
        // 325.
        callback(data[0] * 100 + data[1]);
    }
}
