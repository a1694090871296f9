#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "desktop/bluez/bluez_names.h"
#include "desktop/bluez/radio_event.h"

namespace bluez {

struct ClientSettings {
    // A D-Bus address ("unix:path=/tmp/x/bus"); empty: the system bus.
    std::string busAddress;
    std::string adapter = "hci0";
    std::string gattService = kDefaultGattService;
    std::string gattWrite = kDefaultGattWrite;
    std::string gattNotify = kDefaultGattNotify;
    // Only scanners whose name starts with this are reported.
    std::string namePrefix;
    // Longest wait for one BlueZ call.
    std::chrono::milliseconds callTimeout{5000};
    // Longest wait from Connect to a usable GATT link.
    std::chrono::milliseconds connectTimeout{30000};
    // Pause before trying a lost bus again.
    std::chrono::milliseconds reconnectPause{2000};
};

// A client of BlueZ on D-Bus. Every D-Bus call runs on a thread of its own;
// what BlueZ reports arrives in `inbox` as RadioEvents (scanners found, links
// up and down, notification bytes, adapter power, problems worth a line).
// The calls below may be made from any one thread; only `send` waits, for at
// most the call time-out.
class BluezClient {
  public:
    BluezClient(ClientSettings settings, EventInbox& inbox);
    ~BluezClient();
    BluezClient(const BluezClient&) = delete;
    BluezClient& operator=(const BluezClient&) = delete;

    // Starts the D-Bus thread, which connects and reads BlueZ's objects.
    void start();
    void stop();

    void startScan();
    void stopScan();
    // The outcome arrives as a Connection event (false when it failed).
    void connect(const std::string& address);
    void disconnect(const std::string& address);
    // Writes `len` bytes to the scanner's write characteristic without
    // response, in pieces of the link's payload, in order. False when there
    // is no link, BlueZ refused a piece, or no answer came in time.
    [[nodiscard]] bool send(const std::string& address, const unsigned char* bytes, int len);
    // Payload bytes per write on the link to `address`; 0 without a link.
    int payloadOf(const std::string& address);

    const ClientSettings& settings() const { return settings_; }

  private:
    class Worker;
    ClientSettings settings_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace bluez
