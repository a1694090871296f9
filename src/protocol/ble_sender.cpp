/*
 * Turns calls for settings, values and stored tags into framed requests, keeps them in two queues
 * and puts them on the air one after another. The send methods build a frame and hand it to
 * sendData or sendDataOnBack; an idle queue then sends its head through sendHead and sendDataEX.
 * receiveMsg ends that head on a reply, a time-out or a refused send, runs its callback and starts
 * the next request. queueMode says which queue is being worked; while it is Background, ordinary
 * requests join the download queue instead of overtaking it.
 */
#include "protocol/ble_sender.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "engine/director.h"
#include "link/ble_handler.h"
#include "protocol/command_codes.h"

namespace {

using namespace command_code;

// A request frame as built: ':' L code data 00 00 '#', the checksum left for
// the encoder.
struct RequestFrame {
    std::array<unsigned char, sizeof(DataInfos::data)> bytes{};
    int len = 0;
};

// `lengthByte` is the L written into the frame; it is 1 + data size except
// for the PIN request, whose scanners expect L = 5 for six PIN bytes.
RequestFrame buildFrame(unsigned char code, const unsigned char* data, int dataLen,
                        int lengthByte) {
    RequestFrame frame;
    frame.bytes[0] = kStartMark;
    frame.bytes[1] = static_cast<unsigned char>(lengthByte);
    frame.bytes[2] = code;
    // An empty initializer list may give a null data pointer, which memcpy must not get even for
    // zero bytes.
    if (dataLen > 0) {
        std::memcpy(frame.bytes.data() + 3, data, static_cast<std::size_t>(dataLen));
    }
    const int end = 3 + dataLen;
    frame.bytes[end] = 0;
    frame.bytes[end + 1] = 0;
    frame.bytes[end + 2] = kEndMark;
    frame.len = end + 3;
    return frame;
}

// Derives L from the data, so no data gives L = 1 and the six bytes 3A 01 code 00 00 23.
RequestFrame buildFrame(unsigned char code, std::initializer_list<unsigned char> data) {
    const int n = static_cast<int>(data.size());
    return buildFrame(code, data.begin(), n, n + 1);
}

void sendGet(BLESender* sender, const std::string& uuid, unsigned char code,
             BLESender::ResultBack callback) {
    const RequestFrame f = buildFrame(code, {});
    sender->sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

// Puts the tens digit in the high nibble: 59 becomes 5 * 16 + 9 = 0x59. Holds for 0 to 99 only,
// which is why the year is passed as two digits.
unsigned char toBcd(int value) {
    return static_cast<unsigned char>((value / 10) * 16 + value % 10);
}

}  // namespace

BLESender* BLESender::getInstance() {
    static BLESender* instance = new BLESender();
    return instance;
}

void BLESender::sendGetBatteryLevel(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetBatteryLevel, std::move(callback));
}

void BLESender::sendGetBTStatus(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetBTStatus, std::move(callback));
}

void BLESender::sendGetBTAddress(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetBTAddress, std::move(callback));
}

void BLESender::sendGetBTPinCode(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetBTPinCode, std::move(callback));
}

void BLESender::sendGetLastTagNumber(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetLastTagNumber, std::move(callback));
}

void BLESender::sendGetWriteEnable(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetWriteEnable, std::move(callback));
}

void BLESender::sendGetDateAndTime(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetDateAndTime, std::move(callback));
}

void BLESender::sendGetFirmwareVersion(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetFirmwareVersion, std::move(callback));
}

void BLESender::sendGetHardwareVersion(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetHardwareVersion, std::move(callback));
}

void BLESender::sendGetSoundStatus(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetSoundStatus, std::move(callback));
}

void BLESender::sendGetAutoOffTimer(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetAutoOffTimer, std::move(callback));
}

void BLESender::sendGetDeviceName(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetDeviceName, std::move(callback));
}

void BLESender::sendGetTemperatureDiaplayUnit(const std::string& uuid, ResultBack callback) {
    sendGet(this, uuid, kGetTemperatureUnit, std::move(callback));
}

void BLESender::sendSetBTPINCode(const std::string& uuid, const std::string& pin,
                                 ResultBack callback) {
    if (static_cast<int>(pin.size()) != kPinLength) {
        // The scanner would reject it anyway; say so now rather than never.
        if (callback)
            callback(false);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(pin.data());
    // The explicit L of 5 needs the four-argument buildFrame; the list overload would write 7. The
    // frame is still 3 + 6 + 3 = 12 bytes long.
    const RequestFrame f = buildFrame(kSetBTPinCode, bytes, kPinLength, 0x05);
    sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

void BLESender::sendSetWriteEnableOnOff(const std::string& uuid, bool on, ResultBack callback) {
    const RequestFrame f = buildFrame(kSetWriteEnable, {static_cast<unsigned char>(on ? 1 : 0)});
    sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

void BLESender::SendSetDateAndTime(const std::string& uuid, int year, int month, int day, int hour,
                                   int minute, int second, ResultBack callback) {
    const RequestFrame f = buildFrame(kSetDateAndTime, {toBcd(year), toBcd(month), toBcd(day),
                                                        toBcd(hour), toBcd(minute), toBcd(second)});
    sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

void BLESender::sendSetSoundEnable(const std::string& uuid, bool on, ResultBack callback) {
    const RequestFrame f = buildFrame(kSetSoundEnable, {static_cast<unsigned char>(on ? 1 : 0)});
    sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

void BLESender::sendSetTimeOffTime(const std::string& uuid, int value, ResultBack callback) {
    const RequestFrame f = buildFrame(kSetAutoOffTime, {static_cast<unsigned char>(value & 0xFF)});
    sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

void BLESender::sendSetDeviceName(const std::string& uuid, const std::string& name,
                                  ResultBack callback) {
    const int k = std::min(static_cast<int>(name.size()), kMaxDeviceNameBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    // A 20-byte name gives k = 16 and L = 17; an empty one gives L = 1 and no data.
    const RequestFrame f = buildFrame(kSetDeviceName, bytes, k, k + 1);
    sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

void BLESender::sendSetTemperatureDisplayUnit(const std::string& uuid, bool fahrenheit,
                                              ResultBack callback) {
    const RequestFrame f =
        buildFrame(kSetTemperatureUnit, {static_cast<unsigned char>(fahrenheit ? 1 : 0)});
    sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

void BLESender::sendGetOneTagData(const std::string& uuid, int recordNumber, ResultBack callback) {
    // High byte first: record 300 goes out as 1, 44. Two bytes carry 0 to 65535, and the casts
    // drop anything above.
    const RequestFrame f = buildFrame(kGetOneTag, {static_cast<unsigned char>(recordNumber / 256),
                                                   static_cast<unsigned char>(recordNumber % 256)});
    sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

void BLESender::sendGetEightTagData(const std::string& uuid, int firstRecordNumber,
                                    ResultBack callback) {
    const RequestFrame f =
        buildFrame(kGetEightTags, {static_cast<unsigned char>(firstRecordNumber / 256),
                                   static_cast<unsigned char>(firstRecordNumber % 256)});
    sendDataOnBack(uuid, f.bytes.data(), f.len, std::move(callback));
}

void BLESender::sendEraseAllTagsDataFromMemory(const std::string& uuid, ResultBack callback) {
    const RequestFrame f = buildFrame(kEraseAllTags, kEraseConfirmation.data(),
                                      static_cast<int>(kEraseConfirmation.size()),
                                      static_cast<int>(kEraseConfirmation.size()) + 1);
    sendData(uuid, f.bytes.data(), f.len, std::move(callback));
}

namespace {

// The lower bound of 3 guarantees that the command code at index 2 exists, as DataInfos::code()
// and sendDataEX read it. The upper bound keeps the copy in makeRequest inside the request's
// array.
bool fitsRequest(const unsigned char* frame, int len) {
    return frame != nullptr && len >= 3 && len <= static_cast<int>(sizeof(DataInfos::data));
}

DataInfos makeRequest(const unsigned char* frame, int len, BLESender::ResultBack callback) {
    DataInfos request;
    std::memcpy(request.data, frame, static_cast<std::size_t>(len));
    request.len = len;
    request.callback = std::move(callback);
    return request;
}

}  // namespace

void BLESender::sendData(const std::string& uuid, const unsigned char* frame, int len,
                         ResultBack callback) {
    if (!fitsRequest(frame, len)) {
        if (callback)
            callback(false);
        return;
    }
    RequestQueue* queue = &backgroundQueue;
    // Idle turns into Foreground here, while a running download keeps its mode and takes the
    // request at the tail of its own queue. The mode must match the queue used, because receiveMsg
    // finds the request to complete through activeQueue().
    if (queueMode != QueueMode::Background) {
        queueMode = QueueMode::Foreground;
        queue = &foregroundQueue;
    }
    queue->requests.push_back(makeRequest(frame, len, std::move(callback)));
    // On a busy queue the request just waits; receiveMsg sends it when its turn comes.
    if (queue->isIdle)
        sendHead(uuid, *queue);
}

void BLESender::sendDataOnBack(const std::string& uuid, const unsigned char* frame, int len,
                               ResultBack callback) {
    if (!fitsRequest(frame, len)) {
        if (callback)
            callback(false);
        return;
    }
    // With no foreground work, setting the mode first makes sendData choose the background queue
    // and start it if idle. Otherwise the request is only stored, and the mode stays Foreground so
    // that replies still complete foreground requests.
    if (foregroundQueue.requests.empty()) {
        queueMode = QueueMode::Background;
        sendData(uuid, frame, len, std::move(callback));
        return;
    }
    backgroundQueue.requests.push_back(makeRequest(frame, len, std::move(callback)));
}

// Sends the queue's head (not merely the newest request: an idle queue may
// already hold download requests that were waiting for the foreground) and
// marks the queue busy, so one request per queue is on the air and the
// single time-out always watches it.
void BLESender::sendHead(const std::string& uuid, RequestQueue& queue) {
    // Must come before the send: a refused frame runs receiveMsg inside sendDataEX, which marks
    // the queue idle again. Setting the flag afterwards would leave the queue busy with nothing on
    // the air.
    queue.isIdle = false;
    // A copy: the send may complete and remove this very request.
    const DataInfos& head = queue.requests.front();
    unsigned char frame[sizeof(DataInfos::data)];
    std::memcpy(frame, head.data, sizeof(frame));
    sendDataEX(uuid, frame, head.len);
}

void BLESender::sendDataEX(const std::string& uuid, const unsigned char* frame, int len) {
    if (frame == nullptr || len < 3)
        return;
    const unsigned char code = frame[2];
    unsigned char bytes[sizeof(DataInfos::data)];
    const int n = std::min(len, static_cast<int>(sizeof(bytes)));
    // The link gets its own copy, so the caller's frame stays as built.
    std::memcpy(bytes, frame, static_cast<std::size_t>(n));
    if (!BLEHandler::getInstance()->sendData(uuid, bytes, n)) {
        // Completes the request before reporting the link failure. receiveMsg may send the next
        // request from here, so a dead link fails the whole queue by recursion: with three
        // requests waiting, three callbacks get false first, then sendFailedBack runs three times.
        receiveMsg(uuid, code, false);
        if (sendFailedBack) {
            auto failed = sendFailedBack;  // the callback may replace itself
            failed();
        }
        return;
    }
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Both queues share one time-out key, so the old timer is removed and the full 10 s starts
    // anew for this request.
    scheduler->unschedule(kTimeOutKey, this);
    scheduler->scheduleOnce([this, uuid, code](float) { receiveMsg(uuid, code, false); }, this,
                            kRequestTimeOut, kTimeOutKey);
}

void BLESender::receiveMsg(const std::string& uuid, unsigned char code, bool ok) {
    RequestQueue& queue = activeQueue();
    if (queue.requests.empty())
        return;
    // A reply with another code leaves the head and its time-out untouched. A failure skips this
    // test and ends the head whatever its code.
    if (ok && queue.requests.front().code() != code)
        return;

    // The queue is marked idle and the head removed before the callback runs, so a request sent
    // from inside the callback goes out at once and cannot complete the old head again. The
    // callback is moved out first because erase destroys the request that holds it.
    queue.isIdle = true;
    ResultBack callback = std::move(queue.requests.front().callback);
    queue.requests.erase(queue.requests.begin());
    if (callback)
        callback(ok);

    // Chosen only after the callback, which may have queued requests or reset both queues. Waiting
    // foreground requests go first; when there are none, stored downloads get their turn.
    RequestQueue* next = nullptr;
    if (foregroundQueue.requests.empty()) {
        queueMode = QueueMode::Background;
        next = &backgroundQueue;
    } else {
        queueMode = QueueMode::Foreground;
        next = &foregroundQueue;
    }
    // Nothing is left in either queue at this point, so the time-out of the finished request is
    // stopped too.
    if (next->requests.empty()) {
        queueMode = QueueMode::Idle;
        engine::Director::getInstance()->getScheduler()->unschedule(kTimeOutKey, this);
        return;
    }
    // The callback may already have sent the next request itself.
    if (next->isIdle)
        sendHead(uuid, *next);
}

void BLESender::reset() {
    engine::Director::getInstance()->getScheduler()->unschedule(kTimeOutKey, this);
    resetQueues();
}

// Leaves a running time-out alone, which is why reset() stops it first. A reply or time-out that
// arrives while both queues are empty returns early in receiveMsg.
void BLESender::resetQueues() {
    queueMode = QueueMode::Idle;
    foregroundQueue = RequestQueue{};
    backgroundQueue = RequestQueue{};
}
