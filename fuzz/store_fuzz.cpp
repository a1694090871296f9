// Any bytes as the settings database file, as damage or a foreign file may
// leave it: the store opens it (rebuilding it when it must), every key reads
// back no longer than its stored size, one append either fails or reads
// back whole, and the file it leaves opens clean the next time.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/settings_store.h"

namespace {

using engine::SettingsStore;
using Status = SettingsStore::ReadStatus;

const std::string kLogKey = "Reader_tag_data";

void check(bool condition) {
    if (!condition)
        std::abort();
}

std::string& scratchDir() {
    static std::string dir;
    return dir;
}

void removeScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDir(), ignored);
}

// The keys the file holds, read straight from it.
std::set<std::string> keysIn(const std::string& path) {
    std::set<std::string> keys = {kLogKey, "Language_type", "RFID_HAVE_CONNECTED_UUID_KEY"};
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT key FROM settings LIMIT 64", -1, &query, nullptr) ==
            SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(query, 0));
            const int length = sqlite3_column_bytes(query, 0);
            keys.insert(text != nullptr ? std::string(text, static_cast<std::size_t>(length)) : "");
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return keys;
}

void readEveryKey(SettingsStore& store, const std::string& path) {
    for (const std::string& key : keysIn(path)) {
        std::string text;
        int number = 0;
        std::vector<unsigned char> bytes;
        std::size_t size = 0;
        const Status asText = store.readString(key, text);
        const Status asNumber = store.readInteger(key, number);
        const Status asBytes = store.readData(key, bytes);
        const Status sized = store.readDataSize(key, size);
        // One kind per key.
        check((asText == Status::Found) + (asNumber == Status::Found) +
                  (asBytes == Status::Found) <=
              1);
        if (asBytes == Status::Found)
            check(sized == Status::Found && bytes.size() == size);
        const std::vector<unsigned char> data = store.getDataForKey(key);
        check(data.empty() || data.size() == store.getDataSizeForKey(key));
        store.hasKey(key);
    }
}

void appendOnce(SettingsStore& store) {
    std::vector<unsigned char> record(120);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(i * 3 + 1);
    std::size_t before = 0;
    const Status sized = store.readDataSize(kLogKey, before);
    if (!store.appendDataForKey(kLogKey, record.data(), record.size()))
        return;
    std::vector<unsigned char> log;
    check(store.readData(kLogKey, log) == Status::Found);
    check(log.size() == (sized == Status::Found ? before : 0) + record.size());
    check(std::equal(record.begin(), record.end(), log.end() - 120));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!scratchDir().empty())
        return 0;
    // Memory-backed where there is one: every open writes and syncs.
    std::error_code error;
    const std::string base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/vantrel-store-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    scratchDir() = pattern + "/";
    std::atexit(removeScratchDir);
    SettingsStore::setRecordSizeForKey(kLogKey, 120);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    if (size > std::size_t{256} * 1024)
        return 0;
    std::error_code error;
    std::filesystem::remove_all(scratchDir(), error);
    std::filesystem::create_directories(scratchDir(), error);
    const std::string path = scratchDir() + "settings.db";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    bool opened = false;
    {
        SettingsStore store(path);
        opened = store.isOpen();
        readEveryKey(store, path);
        appendOnce(store);
        readEveryKey(store, path);
        // A checkpoint that fails is one more outcome the reads must survive.
        static_cast<void>(store.checkpoint());
    }
    if (opened) {
        // What the store left behind is sound.
        SettingsStore again(path);
        check(again.isOpen() && !again.getLastRecovery().happened);
        readEveryKey(again, path);
    }
    return 0;
}
