/*
 * Gives the current local time from a replaceable source function, or from the system clock while
 * none is set.
 */
#include "engine/local_time.h"

#include <ctime>
#include <utility>

namespace engine {

namespace {

std::function<LocalTime()>& source() {
    static std::function<LocalTime()> current;
    return current;
}

LocalTime systemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // On failure the struct's default moment is returned.
    if (localtime_r(&now, &local) == nullptr) {
        return LocalTime{};
    }
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give year 2024, month 1.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace

LocalTime getLocalTime() {
    // A copy: the source may replace itself while it runs.
    if (const std::function<LocalTime()> current = source()) {
        return current();
    }
    return systemLocalTime();
}

void setLocalTimeSource(std::function<LocalTime()> replacement) {
    source() = std::move(replacement);
}

}  // namespace engine
