#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Sessions of the tag log: named time windows (a weighing day, a treatment,
// a move) kept under the settings key "LogSessions", apart from the stored
// log, so deleting or renumbering rows never changes which reads belong to
// a session, and deleting a session never deletes a read. A read belongs to
// a session when its time lies in [start, end); a running session has no
// end yet and goes on across restarts.
struct LogSession {
    std::uint32_t id = 0;
    std::string name;
    std::int64_t start = 0;  // seconds from 2000-01-01, the phone's clock
    std::int64_t end = 0;    // 0 while it runs
    bool isRunning() const { return end == 0; }
    // The end for membership: a running session reaches to the end of time.
    std::int64_t until() const;
};

namespace session_store {

inline constexpr const char* kKey = "LogSessions";
inline constexpr std::size_t kMaxNameBytes = 60;

// Every stored session, oldest first; an unreadable line is skipped.
std::vector<LogSession> all();
std::optional<LogSession> running();
std::optional<LogSession> byId(std::uint32_t id);

// Starts a session now (ending one that runs); `name` empty gives the date
// and time. The session, or none when the store did not take it.
std::optional<LogSession> start(const std::string& name, std::int64_t now);
bool end(std::int64_t now);
bool rename(std::uint32_t id, const std::string& name);
bool remove(std::uint32_t id);

// "2024-05-17 08:12" for a time in seconds from 2000-01-01.
std::string defaultName(std::int64_t at);
// Seconds from 2000-01-01 of the phone's clock now.
std::int64_t now();

// The stored text of `sessions` and back; names keep no tab or line break.
std::string encode(const std::vector<LogSession>& sessions);
std::vector<LogSession> decode(const std::string& text);

}  // namespace session_store
