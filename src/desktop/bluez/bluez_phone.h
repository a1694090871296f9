#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/bluez/bluez_client.h"
#include "desktop/bluez/radio_event.h"

namespace engine::java::inprocess {
class HostObject;
}

namespace bluez {

// The phone's Java Bluetooth side for a desktop session, served by BlueZ:
// the host class "MyBluetooth" of the in-process Java bridge, whose scan,
// connect, disconnect and send methods go to a BlueZ client, and whose
// reports reach the app's natives only from `deliver`, on the app's thread.
//
// Making one installs it as "MyBluetooth"; destroying it removes it.
class BluezPhone {
  public:
    struct Settings {
        ClientSettings client;
        // One line for the user about a radio problem.
        std::function<void(const std::string&)> tell;
        // Called on the D-Bus thread whenever an event waits: wakes the loop.
        std::function<void()> wake;
    };

    explicit BluezPhone(Settings settings);
    ~BluezPhone();
    BluezPhone(const BluezPhone&) = delete;
    BluezPhone& operator=(const BluezPhone&) = delete;

    // Starts talking to BlueZ; problems arrive as lines through `tell`.
    void start();
    // Hands every waiting event to the app; the frame loop calls it. Returns
    // how many it delivered.
    int deliver();

    EventInbox& inbox() { return inbox_; }
    BluezClient& client() { return *client_; }

  private:
    Settings settings_;
    EventInbox inbox_;
    std::unique_ptr<BluezClient> client_;
    std::shared_ptr<engine::java::inprocess::HostObject> host_;
};

// The GATT UUIDs to use: those given on the command line (remembered in the
// settings store for next time), else the remembered ones, else the common
// BLE serial service. Empty arguments mean "not given". False when a given
// UUID could not be stored for next time (it is used now all the same).
bool chooseGattUuids(ClientSettings& settings, const std::string& service, const std::string& write,
                     const std::string& notify);

// A 128-bit UUID in its usual text form (8-4-4-4-12 hex digits).
bool isGattUuid(const std::string& text);

inline constexpr const char* kGattServiceKey = "BlueZ_gatt_service";
inline constexpr const char* kGattWriteKey = "BlueZ_gatt_write";
inline constexpr const char* kGattNotifyKey = "BlueZ_gatt_notify";

}  // namespace bluez
