#pragma once

#include <string_view>

#include "engine/log/log.h"

// The one output of this host's log. Exactly one implementation is built
// (see src/CMakeLists.txt): stderr on the desktop, the platform log on the
// phone.
namespace engine::log::host {

void write(Level level, std::string_view message);

}  // namespace engine::log::host
