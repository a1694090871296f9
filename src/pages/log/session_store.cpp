/*
 * Keeps the log's sessions as lines of text under one settings key. Nothing is cached: each query
 * decodes the stored text anew, and each change loads the whole list, alters it and writes it all
 * back. Session times use the same seconds-from-2000 scale as the reads, so the two compare
 * directly.
 */
#include "pages/log/session_store.h"

#include <charconv>
#include <limits>
#include <sstream>

#include "engine/local_time.h"
#include "engine/settings_store.h"
#include "engine/string_format.h"
#include "pages/log/read_time.h"

namespace {

// Names are free text: tabs and line breaks would end a field or a line.
std::string cleanName(const std::string& name) {
    std::string clean;
    for (const char c : name) {
        clean.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
    }
    if (clean.size() > session_store::kMaxNameBytes) {
        // The cut may fall inside a character: if two bytes of a three-byte one remain, the loop
        // drops the continuation byte and the test after it the lead byte. A name that ends in
        // ASCII here loses nothing more.
        clean.resize(session_store::kMaxNameBytes);
        // Never cut a UTF-8 character in two.
        while (!clean.empty() && (static_cast<unsigned char>(clean.back()) & 0xC0) == 0x80) {
            clean.pop_back();
        }
        if (!clean.empty() && (static_cast<unsigned char>(clean.back()) & 0x80) != 0) {
            clean.pop_back();
        }
    }
    return clean;
}

// The number must fill the whole field: empty text, "12x" and values too large for T all fail.
template <class T>
bool parse(const std::string& text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

bool store(const std::vector<LogSession>& sessions) {
    return engine::SettingsStore::getInstance()->setStringForKey(session_store::kKey,
                                                                 session_store::encode(sessions));
}

}  // namespace

// A running session has no upper bound, so any read from its start onwards falls within it.
std::int64_t LogSession::until() const {
    return isRunning() ? std::numeric_limits<std::int64_t>::max() : end;
}

namespace session_store {

std::string encode(const std::vector<LogSession>& sessions) {
    std::string text;
    for (const LogSession& session : sessions) {
        // The name comes last and is cleaned here as well, so no name can add a field or a line to
        // the record.
        text += std::to_string(session.id) + "\t" + std::to_string(session.start) + "\t" +
                std::to_string(session.end) + "\t" + cleanName(session.name) + "\n";
    }
    return text;
}

// A line with fewer than three tabs, a bad number or an end before its start is skipped and the
// rest still load. As changes write back the decoded list, a skipped line disappears from the
// store at the next one.
std::vector<LogSession> decode(const std::string& text) {
    std::vector<LogSession> sessions;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string fields[4];
        std::size_t at = 0;
        int field = 0;
        for (; field < 3; ++field) {
            const std::size_t tab = line.find('\t', at);
            if (tab == std::string::npos) {
                break;
            }
            fields[field] = line.substr(at, tab - at);
            at = tab + 1;
        }
        if (field < 3) {
            continue;
        }
        // Everything after the third tab is the name; cleanName() turns further tabs into spaces.
        fields[3] = line.substr(at);
        LogSession session;
        if (!parse(fields[0], session.id) || !parse(fields[1], session.start) ||
            !parse(fields[2], session.end) || (session.end != 0 && session.end < session.start)) {
            continue;
        }
        session.name = cleanName(fields[3]);
        sessions.push_back(session);
    }
    return sessions;
}

std::vector<LogSession> all() {
    return decode(engine::SettingsStore::getInstance()->getStringForKey(kKey));
}

std::optional<LogSession> running() {
    const std::vector<LogSession> sessions = all();
    // Searched from the back, so the session added last wins if several are running.
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        if (it->isRunning()) {
            return *it;
        }
    }
    return std::nullopt;
}

std::optional<LogSession> byId(std::uint32_t id) {
    for (const LogSession& session : all()) {
        if (session.id == id) {
            return session;
        }
    }
    return std::nullopt;
}

// Closes whatever is running before it adds the new session, in a single write. When the store
// refuses, the result is empty.
std::optional<LogSession> start(const std::string& name, std::int64_t now) {
    std::vector<LogSession> sessions = all();
    std::uint32_t next = 1;
    for (LogSession& session : sessions) {
        if (session.isRunning()) {
            session.end = std::max(now, session.start);
        }
        // One above the highest id in the list: ids 1 and 4 give 5, and the gap is not filled.
        next = std::max(next, session.id + 1);
    }
    LogSession session;
    session.id = next;
    session.start = now;
    const std::string clean = cleanName(name);
    session.name = clean.empty() ? defaultName(now) : clean;
    sessions.push_back(session);
    if (!store(sessions)) {
        return std::nullopt;
    }
    return session;
}

// False when nothing was running, in which case nothing is written, and also when the store
// refuses the write.
bool end(std::int64_t now) {
    std::vector<LogSession> sessions = all();
    bool ended = false;
    for (LogSession& session : sessions) {
        if (session.isRunning()) {
            // A session ends no earlier than one second after it began, so
            // its window is never empty and never "running" again.
            session.end = std::max(now, session.start + 1);
            ended = true;
        }
    }
    return ended && store(sessions);
}

bool rename(std::uint32_t id, const std::string& name) {
    const std::string clean = cleanName(name);
    // Tabs and line breaks have become spaces by now, so a name made of those alone is not empty
    // and is accepted.
    if (clean.empty()) {
        return false;
    }
    std::vector<LogSession> sessions = all();
    for (LogSession& session : sessions) {
        if (session.id == id) {
            session.name = clean;
            return store(sessions);
        }
    }
    return false;
}

bool remove(std::uint32_t id) {
    std::vector<LogSession> sessions = all();
    const auto removed = std::erase_if(sessions, [id](const LogSession& s) { return s.id == id; });
    return removed > 0 && store(sessions);
}

std::string defaultName(std::int64_t at) {
    // Rounds down for times before 2000 too: -1 gives day -1 and 86399 s of that day, shown as
    // 1999-12-31 23:59.
    const std::int64_t days = at >= 0 ? at / 86400 : (at - 86399) / 86400;
    const std::int64_t ofDay = at - days * 86400;
    // The civil date of a day count from 2000-01-01.
    const std::int64_t z = days + 730425;  // days from 0000-03-01
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days so that dividing by 365 gives the year within the 400-year era. For
    // day 0, `dayOfEra` is 146037 and the year 399; day 306 of that March-based year then comes
    // out as 2000-01-01.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return engine::formatString("%04lld-%02lld-%02lld %02lld:%02lld", static_cast<long long>(year),
                                static_cast<long long>(month), static_cast<long long>(day),
                                static_cast<long long>(ofDay / 3600),
                                static_cast<long long>(ofDay / 60 % 60));
}

// The device's local time, with no time zone conversion, on the scale that read_time::secondsOf()
// gives for a read.
std::int64_t now() {
    const engine::LocalTime time = engine::getLocalTime();
    return read_time::daysOf(time.year, time.month, time.day) * 86400 +
           std::int64_t{time.hour} * 3600 + std::int64_t{time.minute} * 60 + time.second;
}

}  // namespace session_store
