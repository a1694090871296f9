/*
 * Turns a D-Bus error name into a short phrase for the user by looking it up in a fixed table,
 * with a catch-all phrase for names the table lacks. It keeps no changing state, so calls depend
 * neither on each other nor on their order.
 */
#include "desktop/bluez/bluez_errors.h"

#include <utility>

namespace bluez {

std::string explainError(const std::string& errorName) {
    // Static, so one table serves every call. Names may share a phrase: NoReply and Timeout both
    // give "BlueZ did not answer in time".
    static const std::pair<const char*, const char*> kMeanings[] = {
        {"org.bluez.Error.Failed", "the radio failed"},
        {"org.bluez.Error.InProgress", "another operation is still in progress"},
        {"org.bluez.Error.NotReady", "the adapter is not ready (is it powered?)"},
        {"org.bluez.Error.NotPermitted", "not permitted by the scanner"},
        {"org.bluez.Error.NotAuthorized", "not authorized (pairing or permissions)"},
        {"org.bluez.Error.NotSupported", "not supported by the adapter"},
        {"org.bluez.Error.NotAvailable", "not available now"},
        {"org.bluez.Error.NotConnected", "the scanner is not connected"},
        {"org.bluez.Error.AlreadyConnected", "already connected"},
        {"org.bluez.Error.DoesNotExist", "the scanner is gone"},
        {"org.bluez.Error.InvalidArguments", "BlueZ refused the arguments"},
        {"org.bluez.Error.InvalidValueLength", "the write is longer than the link allows"},
        {"org.bluez.Error.InvalidOffset", "BlueZ refused the write offset"},
        {"org.freedesktop.DBus.Error.AccessDenied",
         "permission denied (may this user use Bluetooth? see the README)"},
        {"org.freedesktop.DBus.Error.NoReply", "BlueZ did not answer in time"},
        {"org.freedesktop.DBus.Error.Timeout", "BlueZ did not answer in time"},
        {"org.freedesktop.DBus.Error.ServiceUnknown",
         "BlueZ is not on the bus (is bluetoothd running?)"},
        {"org.freedesktop.DBus.Error.NameHasNoOwner",
         "BlueZ is not on the bus (is bluetoothd running?)"},
        {"org.freedesktop.DBus.Error.UnknownObject", "BlueZ does not know that object"},
        {"org.freedesktop.DBus.Error.UnknownMethod", "BlueZ does not offer that call"},
        {"org.freedesktop.DBus.Error.NoServer", "the D-Bus bus is unreachable"},
        {"org.freedesktop.DBus.Error.Disconnected", "the D-Bus connection closed"},
    };
    for (const auto& [name, meaning] : kMeanings) {
        // Compares the text, not pointers, since errorName is a std::string. The whole name must
        // match, case included: "org.bluez.Error.Failed" is found, "Failed" alone is not.
        if (errorName == name)
            return meaning;
    }
    // An empty name ends here too, so the caller always gets some phrase to show.
    return "unexpected error";
}

}  // namespace bluez
