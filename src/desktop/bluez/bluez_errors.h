#pragma once

#include <string>

namespace bluez {

// What a D-Bus error from BlueZ (or from the bus itself) means for the user,
// in a few words: "org.bluez.Error.NotPermitted" -> "not permitted ...".
std::string explainError(const std::string& errorName);

}  // namespace bluez
