#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ref.h"
#include "link/ble_info.h"
#include "link/frame_codec.h"
#include "link/held_frames.h"

// Reassembly state of one scanner.
struct ReceiveInfo {
    static constexpr int kBufferSize = 1027;

    std::string name;
    std::string uuid;
    bool isReceiving = false;
    char buffer[kBufferSize] = {};
    int expectedLength = 0;  // 2L + 8, from the frame's length byte
    int receivedLength = 0;  // characters in `buffer`
};

// The app's single point of contact with the scanners: the list of known
// scanners, connect and disconnect, reconnection to the scanner used last,
// sending text frames and reassembling received pieces into byte frames.
class BLEHandler : public engine::Ref {
  public:
    using DeviceFoundBack = std::function<void(BLEInfo)>;
    using ConnectStateBack =
        std::function<void(std::string name, std::string uuid, bool connected)>;
    using FrameBack =
        std::function<void(std::string name, std::string uuid, unsigned char* frame, int len)>;

    static constexpr const char* kHaveConnectedUUIDKey = "RFID_HAVE_CONNECTED_UUID_KEY";
    static constexpr const char* kConnectedTimerKey = "BLE_CONNECTED_TIMER_KEY";

    // Created by `create()` on first use; lives until the process ends.
    static BLEHandler* getInstance();
    static BLEHandler* create();
    bool init();

    void connectDevice(std::string uuid);
    // A disconnection the user asked for: the scanner is no longer reconnected
    // automatically.
    void disconnectDevice(std::string uuid);
    // Drops every scanner that is not connected and announces the connected
    // ones again.
    void cleanScanDevices();
    // The uuid of the first connected entry of `devices`; empty when none.
    std::string getConnectedUUID();
    // Encodes the byte frame (at most 129 bytes) and hands the text to the
    // bridge; false when it is too long or the Java side refused it.
    [[nodiscard]] bool sendData(std::string uuid, unsigned char* frame, int n);
    // Delivers, then drops, the frames held while in the background.
    void willEnterForeground();
    std::string getHaveConnectedUUID();
    void connectBackTimer(float dt);

    void setDeviceFoundBack(DeviceFoundBack back) { deviceFoundBack = std::move(back); }
    const DeviceFoundBack& getDeviceFoundBack() const { return deviceFoundBack; }
    void setConnectStateBack(ConnectStateBack back) { connectStateBack = std::move(back); }
    const ConnectStateBack& getConnectStateBack() const { return connectStateBack; }
    void setFrameBack(FrameBack back) { frameBack = std::move(back); }
    const FrameBack& getFrameBack() const { return frameBack; }

    // Frame codec, as members for the protocol layer.
    static void changeCharToAssic(const unsigned char* frame, int n, unsigned char* text,
                                  int& textLen) {
        frame_codec::changeCharToAssic(frame, n, text, textLen);
    }
    static void changeAssicToChar(const unsigned char* text, int len, unsigned char* frame,
                                  int& frameLen) {
        frame_codec::changeAssicToChar(text, len, frame, frameLen);
    }
    static void changeAssicToCharEX(const unsigned char* hex, int len, unsigned char* bytes,
                                    int& bytesLen) {
        frame_codec::changeAssicToCharEX(hex, len, bytes, bytesLen);
    }
    static void changeCharDataToAssic(const unsigned char* bytes, int len, unsigned char* hex,
                                      short& sum) {
        frame_codec::changeCharDataToAssic(bytes, len, hex, sum);
    }
    static void changeLongLongToChar(long long value, unsigned char* digits, int& digitsLen,
                                     int width) {
        frame_codec::changeLongLongToChar(value, digits, digitsLen, width);
    }
    static bool checkCheckSum(const unsigned char* frame, int n) {
        return frame_codec::checkCheckSum(frame, n);
    }

    // Forgets what a run of the link built up (devices, the current device,
    // partial and held frames, a pending connection notice), as a fresh
    // start would have it; keeps the callbacks the app set at launch.
    void reset();

    DeviceFoundBack deviceFoundBack;
    ConnectStateBack connectStateBack;
    FrameBack frameBack;

    // Known scanners in order of discovery (state 1 found, 3 connected,
    // 5 disconnected).
    std::vector<BLEInfo> devices;
    // The scanner last reported connected.
    BLEInfo currentDevice;
    // Reassembly per scanner uuid; entries are never removed.
    std::map<std::string, ReceiveInfo> receiveInfos;
    // Complete frames received in the background, in arrival order.
    HeldFrames heldFrames;

  private:
    BLEHandler() = default;

    void onPower(bool on);
    void onScan(const BLEInfo& info);
    void onConnection(const std::string& name, const std::string& uuid, bool connected);
    void onData(const std::string& name, const std::string& uuid, const unsigned char* data,
                int len);
    void takePiece(const std::string& name, const std::string& uuid, const unsigned char* data,
                   int len);
    void takeWaitingPieces();
    void takeCompleteFrames(const std::string& name, const std::string& uuid, ReceiveInfo& entry);
    void completeFrame(const std::string& name, const std::string& uuid, const char* text, int len);
    void deliver(const std::string& name, const std::string& uuid, const char* text, int len);

    // A piece that arrived while frames were being delivered.
    struct WaitingPiece {
        std::string name;
        std::string uuid;
        std::vector<unsigned char> text;
    };
    // True while frames are being handed on: a receiver that answers at once
    // may feed pieces back in, and those wait here so that frames still come
    // out in the order their text arrived.
    bool delivering_ = false;
    std::deque<WaitingPiece> waitingPieces_;
};
