#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/default_scanners.h"
#include "sim/event_queue.h"
#include "sim/scanner_state.h"
#include "sim/simulated_scanner.h"

namespace engine::java::inprocess {
class HostObject;
}

namespace sim {

// Plays the app's Java side for Bluetooth: the host class "MyBluetooth" of
// the in-process Java bridge, with its scan, connect, disconnect and send
// methods, talking to any number of simulated scanners (distinct uuids).
// Everything it reports goes up through the bridge's natives, always from
// the event queue, never from inside the app's own call.
//
// Making a radio installs it as "MyBluetooth"; destroying it removes it. One
// radio at a time.
class SimulatedRadio {
  public:
    SimulatedRadio();
    ~SimulatedRadio();
    SimulatedRadio(const SimulatedRadio&) = delete;
    SimulatedRadio& operator=(const SimulatedRadio&) = delete;

    // A new scanner with that state; its uuid must be new.
    SimulatedScanner& addScanner(ScannerState state);
    SimulatedScanner* scanner(const std::string& uuid);
    const std::vector<std::unique_ptr<SimulatedScanner>>& scanners() const { return scanners_; }

    // Delay of the radio's own reports: scan results and connection changes.
    void setLinkDelay(float seconds) { linkDelay_ = seconds; }
    // Every scanner's delay too.
    void setAllLinkDelays(float seconds);

    bool isScanning() const { return scanning_; }
    // The phone's Bluetooth switched off or on (native readBTONState). Off
    // drops every link.
    void setPhoneBluetooth(bool on);
    // A position from the phone's position source (native MyGPS.getGPS).
    void reportPosition(double latitude, double longitude, double third);

    EventQueue& events() { return events_; }

    // Counts of the Java calls made by the app, for tests.
    int startScanCalls() const { return startScanCalls_; }
    int connectCalls() const { return connectCalls_; }

  private:
    void startScan();
    void stopScan();
    void connect(const std::string& uuid);
    void disconnect(const std::string& uuid);
    bool sendData(const std::vector<unsigned char>& bytes, int len, const std::string& uuid);
    void advertise(SimulatedScanner& scanner);
    void reportConnection(SimulatedScanner& scanner, bool connected);
    void postReport(float delay, std::function<void()> event);

    EventQueue events_;
    std::shared_ptr<engine::java::inprocess::HostObject> host_;
    std::vector<std::unique_ptr<SimulatedScanner>> scanners_;
    float linkDelay_ = 0;
    bool scanning_ = false;
    bool phoneBluetooth_ = true;
    int startScanCalls_ = 0;
    int connectCalls_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sim
