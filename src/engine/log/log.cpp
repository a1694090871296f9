/*
 * Formats messages in printf style and passes them to one output: the sink that was set or, when
 * there is none, the host's log. One mutex guards both the sink and each write, so messages from
 * several threads go out one at a time.
 */
#include "engine/log/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/host/log_host.h"

namespace engine::log {

namespace {

// The link and the radio may log from their own threads.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Sink& currentSink() {
    static Sink sink;
    return sink;
}

void writeFormatted(Level level, const char* format, std::va_list args) {
    // The arguments are walked twice, first to measure and then to write, and a va_list cannot be
    // reused after vsnprintf, hence the copy. For "ab" the length is 2, the buffer holds 3 with
    // the terminator, and 2 characters are passed on.
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        write(level, format);  // the C library cannot encode it; say what we can
        return;
    }
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    write(level, std::string_view(text.data(), static_cast<std::size_t>(length)));
}

}  // namespace

void write(Level level, std::string_view message) {
    const std::lock_guard<std::mutex> lock(sinkMutex());
    // The sink runs with the mutex held, so it must not log or call setSink itself: the mutex is
    // not recursive.
    if (currentSink()) {
        currentSink()(level, message);
    } else {
        host::write(level, message);
    }
}

Sink setSink(Sink sink) {
    const std::lock_guard<std::mutex> lock(sinkMutex());
    // The caller gets the old sink and can put it back later.
    return std::exchange(currentSink(), std::move(sink));
}

const char* levelName(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "info";
}

void debug(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    writeFormatted(Level::Debug, format, args);
    va_end(args);
}

void info(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    writeFormatted(Level::Info, format, args);
    va_end(args);
}

void warning(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    writeFormatted(Level::Warning, format, args);
    va_end(args);
}

void error(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    writeFormatted(Level::Error, format, args);
    va_end(args);
}

}  // namespace engine::log
