#include <cstdio>

#include "engine/log/host/log_host.h"

namespace engine::log::host {

// One line a message, in one call, so lines from two threads never mix.
void write(Level /*level*/, std::string_view message) {
    std::fprintf(stderr, "vantrel: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace engine::log::host
