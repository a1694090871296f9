#pragma once

#include <functional>
#include <string_view>

// The app's one log. Every diagnostic goes through here rather than to
// stderr directly, because on the phone stderr goes nowhere: each host has
// one output (chosen by the build), and a test may put its own sink in
// front of it to see what was said.
namespace engine::log {

enum class Level { Debug, Info, Warning, Error };

// Writes one message (no trailing newline needed) at the given level.
void write(Level level, std::string_view message);

// printf-style shorthands; the compiler checks the arguments.
[[gnu::format(printf, 1, 2)]] void debug(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void info(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void warning(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void error(const char* format, ...);

// Takes every message in place of the host's output until replaced; an
// empty sink gives the host its output back. Returns the sink it replaced,
// so a caller can put it back. A sink must not log itself.
using Sink = std::function<void(Level, std::string_view)>;
Sink setSink(Sink sink);

// The level's name, for sinks that print it.
const char* levelName(Level level);

}  // namespace engine::log
