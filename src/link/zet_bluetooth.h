#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/ble_info.h"

// The native side of the Java Bluetooth class MyBluetooth: calls it down
// through the Java bridge, receives its native callbacks, keeps the scanners
// it reported and forwards each event to one callback per kind. Scanner
// names and identifiers are kept whole, whatever their length.
class ZetBlueTooth {
  public:
    using ScanBack = std::function<void(BLEInfo)>;
    using ConnectBack = std::function<void(std::string name, std::string uuid, bool connected)>;
    using ReadDataBack =
        std::function<void(std::string name, std::string uuid, unsigned char* data, int len)>;
    using BTPowerBack = std::function<void(bool on)>;

    static ZetBlueTooth* getInstance();

    void setScanBackFun(ScanBack back) { scanBack_ = std::move(back); }
    const ScanBack& getScanBackFun() const { return scanBack_; }
    void setConnectBackFun(ConnectBack back) { connectBack_ = std::move(back); }
    const ConnectBack& getConnectBackFun() const { return connectBack_; }
    void setReadDataBackFun(ReadDataBack back) { readDataBack_ = std::move(back); }
    const ReadDataBack& getReadDataBackFun() const { return readDataBack_; }
    void setBTPowerBackFun(BTPowerBack back) { powerBack_ = std::move(back); }
    const BTPowerBack& getBTPowerBackFun() const { return powerBack_; }

    // Calls down into Java; each is a silent no-op when MyBluetooth or the
    // method is missing.
    void doStartScan();
    void stopScan();
    // A scanner already connected is reported connected again, without Java.
    void connectBLE(std::string uuid);
    void doConnectBLE(std::string uuid);
    void disConnectBLE(std::string uuid);
    // False when Java refused the data, threw, or is missing.
    [[nodiscard]] bool sendData(std::string uuid, unsigned char* bytes, int len);

    // Native entries (MyBluetooth.readScanState, readConnState,
    // readDataCallBack, readBTONState).
    void scanBackData(std::string name, std::string uuid, int value);
    void connectBackData(std::string name, std::string uuid, bool connected);
    // `data` is valid for the call only; receivers copy what they keep.
    void readDataBack(std::string name, std::string uuid, unsigned char* data, int len);
    void btOnOffBack(bool on);

    // Reported connected and not yet disconnected.
    // Forgets the devices seen and connected and the scan state, as a fresh
    // start would have them; keeps the callbacks.
    void reset();

    std::vector<BLEInfo> connectedDevices;
    // Found since last cleared, each uuid once. Pages may clear it directly.
    std::vector<BLEInfo> scannedDevices;
    bool isScanning = false;

  private:
    ZetBlueTooth() = default;
    void restartScan();

    ScanBack scanBack_;
    ConnectBack connectBack_;
    ReadDataBack readDataBack_;
    BTPowerBack powerBack_;
};
