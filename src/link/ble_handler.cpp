#include "link/ble_handler.h"

#include <algorithm>
#include <cstring>

#include "engine/director.h"
#include "engine/log/log.h"
#include "engine/settings_store.h"
#include "link/public_ref.h"
#include "link/zet_bluetooth.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"

namespace {

// The characters 1 and 2 of a frame carry its length byte.
constexpr int kLengthByteEnd = 3;

auto byUuid(const std::string& uuid) {
    return [&uuid](const BLEInfo& info) { return info.uuid == uuid; };
}

void resetReassembly(ReceiveInfo& entry) {
    entry.isReceiving = false;
    entry.receivedLength = 0;
    entry.expectedLength = 0;
}

}  // namespace

BLEHandler* BLEHandler::getInstance() {
    static BLEHandler* instance = [] {
        BLEHandler* handler = create();
        handler->retain();
        return handler;
    }();
    return instance;
}

BLEHandler* BLEHandler::create() {
    auto* handler = new BLEHandler();
    if (!handler->init()) {
        delete handler;
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool BLEHandler::init() {
    ZetBlueTooth* bridge = ZetBlueTooth::getInstance();
    bridge->setBTPowerBackFun([this](bool on) { onPower(on); });
    bridge->setScanBackFun([this](const BLEInfo& info) { onScan(info); });
    bridge->setConnectBackFun([this](const std::string& name, const std::string& uuid,
                                     bool connected) { onConnection(name, uuid, connected); });
    bridge->setReadDataBackFun([this](const std::string& name, const std::string& uuid,
                                      unsigned char* data,
                                      int len) { onData(name, uuid, data, len); });
    bridge->scannedDevices.clear();
    bridge->doStartScan();
    return true;
}

void BLEHandler::connectDevice(std::string uuid) {
    const auto connected = std::find_if(devices.begin(), devices.end(), [](const BLEInfo& info) {
        return info.state == BLEInfo::kConnected;
    });
    if (connected != devices.end()) {
        disconnectDevice(connected->uuid);
    }
    ZetBlueTooth::getInstance()->connectBLE(std::move(uuid));
}

void BLEHandler::disconnectDevice(std::string uuid) {
    const auto found = std::find_if(devices.begin(), devices.end(), byUuid(uuid));
    if (found != devices.end()) {
        devices.erase(found);
    }
    if (!engine::SettingsStore::getInstance()->setStringForKey(kHaveConnectedUUIDKey, "")) {
        engine::log::error("the last connected scanner could not be forgotten");
    }
    if (connectStateBack) {
        connectStateBack("", uuid, false);
    }
    ZetBlueTooth::getInstance()->disConnectBLE(std::move(uuid));
}

void BLEHandler::cleanScanDevices() {
    std::erase_if(devices, [](const BLEInfo& info) { return info.state != BLEInfo::kConnected; });
    // A callback may change `devices`; announce from a copy.
    const std::vector<BLEInfo> connected = devices;
    for (const BLEInfo& entry : connected) {
        if (connectStateBack) {
            connectStateBack(entry.name, entry.uuid, true);
        }
    }
}

std::string BLEHandler::getConnectedUUID() {
    for (const BLEInfo& info : devices) {
        if (info.state == BLEInfo::kConnected) {
            return info.uuid;
        }
    }
    return "";
}

bool BLEHandler::sendData(std::string uuid, unsigned char* frame, int n) {
    if (frame == nullptr || n < 4 || n > frame_codec::kMaxSendFrameBytes) {
        return false;
    }
    unsigned char text[frame_codec::kSendTextCapacity];
    int textLen = 0;
    frame_codec::changeCharToAssic(frame, n, text, textLen);
    return ZetBlueTooth::getInstance()->sendData(std::move(uuid), text, textLen);
}

void BLEHandler::willEnterForeground() {
    // Frames held again while these are delivered stay for the next return.
    const HeldFrames held = heldFrames.take();
    if (!frameBack) {
        return;
    }
    const bool outermost = !delivering_;
    delivering_ = true;
    held.forEach([this](const std::string& name, const std::string& uuid, const char* text,
                        int len) { deliver(name, uuid, text, len); });
    if (outermost) {
        takeWaitingPieces();
    }
}

std::string BLEHandler::getHaveConnectedUUID() {
    return engine::SettingsStore::getInstance()->getStringForKey(kHaveConnectedUUIDKey, "");
}

void BLEHandler::connectBackTimer(float /*dt*/) {
    if (connectStateBack) {
        connectStateBack(currentDevice.name, currentDevice.uuid, true);
    }
}

void BLEHandler::onPower(bool on) {
    devices.clear();
    if (on) {
        ZetBlueTooth* bridge = ZetBlueTooth::getInstance();
        bridge->scannedDevices.clear();
        bridge->doStartScan();
    }
}

void BLEHandler::onScan(const BLEInfo& info) {
    if (std::any_of(devices.begin(), devices.end(), byUuid(info.uuid))) {
        return;
    }
    const std::string remembered = getHaveConnectedUUID();
    if (!remembered.empty() && remembered == info.uuid) {
        connectDevice(info.uuid);
    }
    devices.push_back(info);
    if (deviceFoundBack) {
        deviceFoundBack(info);
    }
}

void BLEHandler::onConnection(const std::string& name, const std::string& uuid, bool connected) {
    const auto found = std::find_if(devices.begin(), devices.end(), byUuid(uuid));
    if (found != devices.end()) {
        found->state = connected ? BLEInfo::kConnected : BLEInfo::kDisconnected;
    } else if (connected) {
        devices.push_back(BLEInfo{name, uuid, BLEInfo::kValueFromConnection, BLEInfo::kConnected});
    }

    BLESender::getInstance()->resetQueues();
    BLEReceiver::getInstance()->getScanner(uuid)->isConnected = connected;

    if (connected) {
        if (!engine::SettingsStore::getInstance()->setStringForKey(kHaveConnectedUUIDKey, uuid)) {
            engine::log::error("the connected scanner could not be stored for reconnection");
        }
        currentDevice = BLEInfo{name, uuid, BLEInfo::kValueFromConnection, BLEInfo::kConnected};
        // The pages learn of the connection on the next tick, once this
        // native call has returned.
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        scheduler->unschedule(kConnectedTimerKey, this);
        scheduler->scheduleOnce([this](float dt) { connectBackTimer(dt); }, this, 0.0f,
                                kConnectedTimerKey);
        return;
    }
    // A connection that dropped before its deferred notice went out must not
    // be announced as connected afterwards.
    if (uuid == currentDevice.uuid) {
        engine::Director::getInstance()->getScheduler()->unschedule(kConnectedTimerKey, this);
    }
    if (connectStateBack) {
        connectStateBack(name, uuid, false);
    }
}

void BLEHandler::reset() {
    engine::Director::getInstance()->getScheduler()->unschedule(kConnectedTimerKey, this);
    devices.clear();
    currentDevice = BLEInfo{};
    receiveInfos.clear();
    heldFrames.clear();
    delivering_ = false;
    waitingPieces_.clear();
}

void BLEHandler::onData(const std::string& name, const std::string& uuid, const unsigned char* data,
                        int len) {
    if (data == nullptr || len <= 0) {
        return;
    }
    if (delivering_) {
        waitingPieces_.push_back({name, uuid, std::vector<unsigned char>(data, data + len)});
        return;
    }
    delivering_ = true;
    takePiece(name, uuid, data, len);
    takeWaitingPieces();
}

void BLEHandler::takeWaitingPieces() {
    while (!waitingPieces_.empty()) {
        const WaitingPiece piece = std::move(waitingPieces_.front());
        waitingPieces_.pop_front();
        takePiece(piece.name, piece.uuid, piece.text.data(), static_cast<int>(piece.text.size()));
    }
    delivering_ = false;
}

// Pieces are appended to the scanner's buffer and every complete frame is
// taken from its front; what is left is the start of the next frame. A piece
// longer than the room left is taken in parts, so a long piece holding many
// frames gives the same frames as the same text in small pieces, and nothing
// is ever written past the buffer.
void BLEHandler::takePiece(const std::string& name, const std::string& uuid,
                           const unsigned char* data, int len) {
    ReceiveInfo& entry = receiveInfos[uuid];
    int offset = 0;
    while (offset < len) {
        // Hex text never holds a start mark: one inside an open frame means
        // the rest of that frame was lost, and a new one starts here.
        if (data[offset] == ':' && entry.receivedLength > 0) {
            resetReassembly(entry);
        }
        const void* mark =
            std::memchr(data + offset + 1, ':', static_cast<std::size_t>(len - offset - 1));
        const int end = mark != nullptr
                            ? static_cast<int>(static_cast<const unsigned char*>(mark) - data)
                            : len;
        const int room = ReceiveInfo::kBufferSize - entry.receivedLength;
        if (room <= 0) {
            // Cannot happen while frames are taken out as they complete (a
            // frame is at most 518 characters); kept so that no state can
            // make this write out of bounds.
            resetReassembly(entry);
            return;
        }
        const int part = std::min(room, end - offset);
        std::memcpy(entry.buffer + entry.receivedLength, data + offset,
                    static_cast<std::size_t>(part));
        entry.receivedLength += part;
        offset += part;
        takeCompleteFrames(name, uuid, entry);
    }
}

void BLEHandler::takeCompleteFrames(const std::string& name, const std::string& uuid,
                                    ReceiveInfo& entry) {
    while (entry.receivedLength >= kLengthByteEnd) {
        const int high = frame_codec::hexDigitValue(static_cast<unsigned char>(entry.buffer[1]));
        const int low = frame_codec::hexDigitValue(static_cast<unsigned char>(entry.buffer[2]));
        // A damaged length digit repeats the previous digit, as in decoding.
        const int highValue = high < 0 ? 0 : high;
        const int lowValue = low < 0 ? highValue : low;
        entry.expectedLength = frame_codec::textLengthForBodyLength(highValue * 16 + lowValue);
        if (entry.receivedLength < entry.expectedLength) {
            break;
        }
        // Take the frame out before delivering it: the receiver may send, and
        // the reply may come back into this entry before the call returns.
        char text[frame_codec::kMaxTextFrameLength];
        const int frameLength = entry.expectedLength;
        std::memcpy(text, entry.buffer, static_cast<std::size_t>(frameLength));
        entry.receivedLength -= frameLength;
        std::memmove(entry.buffer, entry.buffer + frameLength,
                     static_cast<std::size_t>(entry.receivedLength));
        entry.isReceiving = entry.receivedLength > 0;
        completeFrame(name, uuid, text, frameLength);
    }
    // A first piece too short for the length byte waits for the next one.
    entry.isReceiving = entry.receivedLength > 0;
    if (entry.receivedLength < kLengthByteEnd) {
        entry.expectedLength = 0;
    }
}

void BLEHandler::completeFrame(const std::string& name, const std::string& uuid, const char* text,
                               int len) {
    if (PublicRef::backGround()) {
        heldFrames.hold(name, uuid, text, len);
        return;
    }
    deliver(name, uuid, text, len);
}

void BLEHandler::deliver(const std::string& name, const std::string& uuid, const char* text,
                         int len) {
    if (!frameBack) {
        return;
    }
    unsigned char bytes[frame_codec::kMaxTextFrameLength / 2 + 1];
    int byteCount = 0;
    frame_codec::changeAssicToChar(reinterpret_cast<const unsigned char*>(text), len, bytes,
                                   byteCount);
    if (byteCount > 0) {
        frameBack(name, uuid, bytes, byteCount);
    }
}
