/*
 * Checks the command-line flags that choose and set up the radio, and copies accepted values into
 * a RadioOptions. takeRadioFlag takes one flag with its value and judges that value alone;
 * checkRadioOptions judges the combination afterwards, so --adapter may stand before --radio bluez
 * on the command line. A refused value leaves the options unchanged and puts a message for the
 * user in error.
 */
#include "desktop/app/radio_options.h"

#include <cctype>

namespace desktop {

namespace {

// Accepts only the dashed 8-4-4-4-12 form: 32 hex digits in either case plus four dashes make 36
// characters. A short form such as 180a fails on its length.
bool isUuid(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast is needed because isxdigit is undefined for negative values, which a plain char
        // outside ASCII can have.
        if (dash ? text[i] != '-' : std::isxdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    }
    return true;
}

// The adapter's name becomes part of a D-Bus object path.
bool isAdapterName(const std::string& text) {
    if (text.empty() || text.size() > 32)
        return false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_')
            return false;
    }
    return true;
}

}  // namespace

bool isRadioFlag(const std::string& flag) {
    return flag == "--radio" || flag == "--adapter" || flag == "--bus-address" ||
           flag == "--gatt-service" || flag == "--gatt-write" || flag == "--gatt-notify" ||
           flag == "--name-prefix";
}

RadioFlag takeRadioFlag(const std::string& flag, const std::string& value, RadioOptions& radio,
                        std::string& error) {
    if (!isRadioFlag(flag))
        return RadioFlag::NotOurs;
    if (flag == "--radio") {
        if (value != "sim" && value != "bluez") {
            error = "--radio takes sim or bluez, not \"" + value + "\"";
            return RadioFlag::Bad;
        }
        radio.bluez = value == "bluez";
    } else if (flag == "--adapter") {
        if (!isAdapterName(value)) {
            error = "--adapter takes an adapter name such as hci0, not \"" + value + "\"";
            return RadioFlag::Bad;
        }
        radio.adapter = value;
    } else if (flag == "--bus-address") {
        // Only the colon after the transport name is looked for, so a bare path such as /tmp/bus
        // is refused while the rest of the address goes unchecked.
        if (value.empty() || value.find(':') == std::string::npos) {
            error = "--bus-address takes a D-Bus address such as unix:path=/tmp/bus, not \"" +
                    value + "\"";
            return RadioFlag::Bad;
        }
        radio.busAddress = value;
    } else if (flag == "--name-prefix") {
        radio.namePrefix = value;
    } else {
        // The three --gatt flags end up here. A new flag added to isRadioFlag needs its own branch
        // above, or its value would be stored as gattNotify.
        if (!isUuid(value)) {
            error = flag + " takes a 128-bit UUID (6e400001-b5a3-f393-e0a9-e50e24dcca9e), not \"" +
                    value + "\"";
            return RadioFlag::Bad;
        }
        std::string& target = flag == "--gatt-service" ? radio.gattService
                              : flag == "--gatt-write" ? radio.gattWrite
                                                       : radio.gattNotify;
        target = value;
    }
    return RadioFlag::Taken;
}

bool checkRadioOptions(const RadioOptions& radio, std::string& error) {
    // Flags are recognized by values that differ from the defaults, so --adapter hci0 without
    // --radio bluez passes.
    const RadioOptions plain;
    const bool bluezFlags = radio.adapter != plain.adapter || !radio.busAddress.empty() ||
                            !radio.gattService.empty() || !radio.gattWrite.empty() ||
                            !radio.gattNotify.empty() || !radio.namePrefix.empty();
    if (bluezFlags && !radio.bluez) {
        error = "--adapter, --bus-address, --gatt-* and --name-prefix need --radio bluez";
        return false;
    }
    return true;
}

std::string radioUsageText() {
    return "  --radio sim|bluez  simulated scanners (default) or real ones through BlueZ\n"
           "  --adapter NAME     the Bluetooth adapter for --radio bluez (default hci0)\n"
           "  --bus-address ADDR BlueZ on this D-Bus bus instead of the system bus\n"
           "                     (for the mock: scripts/bluez-mock.sh)\n"
           "  --gatt-service UUID, --gatt-write UUID, --gatt-notify UUID\n"
           "                     the scanner's GATT service and characteristics\n"
           "                     (default: the BLE serial service 6e400001-...;\n"
           "                     remembered for the next start)\n"
           "  --name-prefix TEXT only scanners whose name starts with TEXT\n";
}

}  // namespace desktop
