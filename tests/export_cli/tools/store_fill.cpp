// Makes a settings store in a state for the command-line export's tests:
//   store_fill DIR COUNT [--per-day K] [--damage chunks|file] [--keep-appending SECONDS]
//              [--session START:END:NAME]...
// DIR/settings.db holds a tag log of COUNT tags (record numbers and tag
// numbers 1..COUNT, read in May 2024, K tags a day from the 1st on; 100 by
// default), or no log at all when COUNT is 0. --damage loses the log's bytes
// from the file ("chunks") or spoils the file's header ("file").
// --keep-appending prints "ready" once the log is stored, then goes on
// appending one tag every millisecond or so for SECONDS, as a running app
// logging tags does, and prints the final count.
// --session stores a session as the Settings page does: started at START and
// ended at END (seconds from 2000-01-01; END 0 leaves it running).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "pages/log/session_store.h"
#include "pages/memory/csv_export.h"

namespace {

TagData tagNumber(int n, int perDay) {
    TagData tag;
    tag.tagType = 1;
    tag.year = 24;
    tag.month = 5;
    tag.day = 1 + (n - 1) / perDay;
    tag.hour = (n / 3600) % 24;
    tag.minute = (n / 60) % 60;
    tag.second = n % 60;
    // Twelve decimal digits, two to a byte, as the scanner's FDX-B numbers.
    long long value = n;
    for (int i = 5; i >= 0; --i) {
        const int low = static_cast<int>(value % 10);
        value /= 10;
        const int high = static_cast<int>(value % 10);
        value /= 10;
        tag.number[i] = static_cast<unsigned char>(high << 4 | low);
    }
    tag.numberLength = 6;
    tag.temperatureUnit = 0;
    tag.temperature = 999.0f;
    tag.recordNumber = n;
    tag.longitude = 8.5;
    tag.latitude = 47.25;
    return tag;
}

// "START:END:NAME" started and, unless END is 0, ended.
bool storeSession(const std::string& spec) {
    const std::size_t first = spec.find(':');
    const std::size_t second = first == std::string::npos ? first : spec.find(':', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    const long long start = std::atoll(spec.substr(0, first).c_str());
    const long long end = std::atoll(spec.substr(first + 1, second - first - 1).c_str());
    if (!session_store::start(spec.substr(second + 1), start)) {
        return false;
    }
    return end == 0 || session_store::end(end);
}

bool loseChunks(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        return false;
    }
    const std::string remove =
        std::string("DELETE FROM chunks WHERE key = '") + csv_export::kStoredLogKey + "'";
    const bool done = sqlite3_exec(db, remove.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

bool spoilHeader(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string junk(100, 'x');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s DIR COUNT [--per-day K] [--damage chunks|file] "
                     "[--keep-appending SECONDS] [--session START:END:NAME]...\n",
                     argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (dir.back() != '/') {
        dir += '/';
    }
    const int count = std::atoi(argv[2]);
    int perDay = 100;
    std::string damage;
    double appendSeconds = 0;
    std::vector<std::string> sessions;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--per-day") {
            perDay = std::max(1, std::atoi(argv[i + 1]));
        } else if (flag == "--damage") {
            damage = argv[i + 1];
        } else if (flag == "--keep-appending") {
            appendSeconds = std::atof(argv[i + 1]);
        } else if (flag == "--session") {
            sessions.emplace_back(argv[i + 1]);
        }
    }

    engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    if (!store->isOpen() || !store->setIntegerForKey("Language_type", 2)) {
        std::fprintf(stderr, "store_fill: cannot open the store in %s\n", dir.c_str());
        return 1;
    }
    std::vector<TagData> tags;
    for (int n = 1; n <= count; ++n) {
        tags.push_back(tagNumber(n, perDay));
    }
    if (!tags.empty() && !store->setDataForKey(csv_export::kStoredLogKey,
                                               reinterpret_cast<const unsigned char*>(tags.data()),
                                               tags.size() * sizeof(TagData))) {
        std::fprintf(stderr, "store_fill: cannot store the log\n");
        return 1;
    }
    for (const std::string& session : sessions) {
        if (!storeSession(session)) {
            std::fprintf(stderr, "store_fill: cannot store the session %s\n", session.c_str());
            return 1;
        }
    }
    if (appendSeconds > 0) {
        std::printf("ready\n");
        std::fflush(stdout);
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(appendSeconds);
        int n = count;
        while (std::chrono::steady_clock::now() < end) {
            const TagData tag = tagNumber(++n, perDay);
            if (!store->appendDataForKey(csv_export::kStoredLogKey,
                                         reinterpret_cast<const unsigned char*>(&tag),
                                         sizeof(TagData))) {
                std::fprintf(stderr, "store_fill: append %d failed\n", n);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::printf("%d\n", n);
    }
    const std::string path = store->getPath();
    engine::SettingsStore::resetInstance();
    if (damage == "chunks" && !loseChunks(path)) {
        return 1;
    }
    if (damage == "file" && !spoilHeader(path)) {
        return 1;
    }
    return 0;
}
