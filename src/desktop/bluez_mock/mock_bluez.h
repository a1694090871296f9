#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/event_queue.h"
#include "sim/simulated_scanner.h"

namespace sdbus {
class IConnection;
class IObject;
}  // namespace sdbus

namespace bluez_mock {

// The control interface tests use to steer the mock.
inline constexpr const char* kControlInterface = "org.vantrel.BluezMock1";
inline constexpr const char* kControlPath = "/org/vantrel/BluezMock";

struct MockSettings {
    std::string adapter = "hci0";
    int scanners = 3;
    // The ATT MTU every characteristic reports.
    int mtu = 247;
    // A connected scanner reads a tag about this often; 0: only on request.
    float readEvery = 6.0f;
    // Stored records of the first scanner; negative: its usual memory.
    int firstScannerRecords = -1;
    // Seconds since 2000-01-01 on the scanners' clocks.
    std::int64_t clockSeconds = 0;
};

// BlueZ as the app sees it on D-Bus, with the simulated scanners behind the
// GATT characteristics of the common BLE serial service: an adapter that
// scans, devices that connect and resolve their services, a write
// characteristic that takes frames (refusing writes longer than the MTU
// allows) and a notify characteristic that sends the scanner's replies in
// notifications of up to MTU - 3 bytes. A control object makes devices drop
// or vanish, powers the adapter off and answers the next call of a method
// with a BlueZ error.
//
// Single-threaded: the owner runs the connection and calls `advance`.
class MockBluez {
  public:
    MockBluez(sdbus::IConnection& bus, MockSettings settings);
    ~MockBluez();
    MockBluez(const MockBluez&) = delete;
    MockBluez& operator=(const MockBluez&) = delete;

    // The scanners' time runs on by `seconds`; what they said goes out.
    void advance(float seconds);
    bool hasPendingWork() const;
    bool quitAsked() const { return quit_; }

  private:
    struct Device;

    void registerAdapter();
    void registerControl();
    void registerDevice(Device& device);
    void unregisterDevice(Device& device);
    void startDiscovery();
    void setConnected(Device& device, bool connected);
    void setPowered(bool on);
    void writeValue(Device& device, const std::vector<std::uint8_t>& value);
    void flush(Device& device);
    void notify(Device& device, const std::string& chunk);
    // Throws the BlueZ error set up for the next call of `method`, if any.
    void failIfAsked(const std::string& method);
    Device& deviceAt(const std::string& address);

    sdbus::IConnection& bus_;
    MockSettings settings_;
    std::string adapterPath_;
    sim::EventQueue events_;
    std::unique_ptr<sdbus::IObject> root_;
    std::unique_ptr<sdbus::IObject> adapter_;
    std::unique_ptr<sdbus::IObject> control_;
    std::vector<std::unique_ptr<Device>> devices_;
    bool powered_ = true;
    bool discovering_ = false;
    bool quit_ = false;
    int rssiJitter_ = 0;
    std::map<std::string, std::string> failNext_;
};

}  // namespace bluez_mock
