/*
 * Writes log messages to the Android system log, with each level mapped to an Android priority.
 */
#include <android/log.h>

#include <string>

#include "engine/log/host/log_host.h"

namespace engine::log::host {

namespace {

int priorityOf(Level level) {
    switch (level) {
        case Level::Debug:
            return ANDROID_LOG_DEBUG;
        case Level::Info:
            return ANDROID_LOG_INFO;
        case Level::Warning:
            return ANDROID_LOG_WARN;
        case Level::Error:
            return ANDROID_LOG_ERROR;
    }
    // Reached only for a value outside the cases above, which is then logged as info.
    return ANDROID_LOG_INFO;
}

}  // namespace

void write(Level level, std::string_view message) {
    // The platform log wants a terminated string.
    const std::string text(message);
    __android_log_write(priorityOf(level), "vantrel", text.c_str());
}

}  // namespace engine::log::host
