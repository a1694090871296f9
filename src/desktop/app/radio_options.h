#pragma once

#include <string>

namespace desktop {

// Which radio the desktop app talks through, from the command line.
struct RadioOptions {
    bool bluez = false;  // false: the simulated scanners
    std::string adapter = "hci0";
    // Empty: the system bus.
    std::string busAddress;
    // Empty: the remembered UUID, else the common BLE serial service.
    std::string gattService;
    std::string gattWrite;
    std::string gattNotify;
    std::string namePrefix;
};

enum class RadioFlag { NotOurs, Taken, Bad };

// Takes one of the radio's flags ("--radio", "--adapter", "--bus-address",
// "--gatt-service", "--gatt-write", "--gatt-notify", "--name-prefix"), all
// with a value; `error` says what is wrong when Bad.
RadioFlag takeRadioFlag(const std::string& flag, const std::string& value, RadioOptions& radio,
                        std::string& error);
bool isRadioFlag(const std::string& flag);
// After all flags: BlueZ flags without --radio bluez are a mistake.
bool checkRadioOptions(const RadioOptions& radio, std::string& error);
// The radio's lines of the --help text.
std::string radioUsageText();

}  // namespace desktop
