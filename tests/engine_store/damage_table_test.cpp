// The damage a phone's storage can do to the settings file, each applied to
// a closed store of 1 500 tag records, then opened: how many records are
// kept, whether the rebuild is reported, and whether writes work after.
// Prints the table it measured.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/local_time.h"
#include "engine/settings_store.h"
#include "engine_store/support/temp_dir.h"
#include "pages/log/stored_log.h"
#include "protocol/tag_data.h"

namespace {

using engine::SettingsStore;
using ReadStatus = SettingsStore::ReadStatus;
constexpr std::size_t kStored = 1500;

std::vector<TagData> tags() {
    std::vector<TagData> all(kStored);
    for (std::size_t i = 0; i < kStored; ++i) {
        TagData& tag = all[i];
        tag.tagType = 1 + static_cast<int>(i % 3);
        tag.year = 24;
        tag.month = 1 + static_cast<int>(i % 12);
        tag.day = 1 + static_cast<int>(i % 28);
        tag.hour = static_cast<int>(i % 24);
        tag.minute = static_cast<int>(i % 60);
        tag.second = static_cast<int>((i * 7) % 60);
        tag.recordNumber = static_cast<int>(i + 1);
        tag.numberLength = 6;
        std::memcpy(tag.number, &i, sizeof i < 6 ? sizeof i : 6);
        tag.longitude = 8.5 + static_cast<double>(i) / 1e4;
        tag.latitude = 47.25;
        tag.temperature = 999.0f;
    }
    return all;
}

// Pages of the table or index `name` (from SQLite's page statistics).
std::vector<long> pagesOf(const std::string& path, const std::string& name, const char* type) {
    std::vector<long> pages;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    const std::string sql = "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(query, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(query, 2, type, -1, SQLITE_STATIC);
        while (sqlite3_step(query) == SQLITE_ROW) {
            pages.push_back(sqlite3_column_int(query, 0));
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return pages;
}

std::string quickCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot run";
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return verdict;
}

void change(const std::string& path, long offset, const std::function<void(std::string&)>& edit,
            std::size_t length) {
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::string bytes(length, '\0');
    ASSERT_EQ(::pread(fd, bytes.data(), length, offset), static_cast<ssize_t>(length));
    edit(bytes);
    ASSERT_EQ(::pwrite(fd, bytes.data(), length, offset), static_cast<ssize_t>(length));
    ::close(fd);
}

constexpr long kPage = 4096;

// One letter of the key in the chunk index's entry of the first or the last
// chunk (cells fill a page from its end, the first one last).
void changeIndexKey(const std::string& path, bool first) {
    const auto pages = pagesOf(path, "sqlite_autoindex_chunks_1", "leaf");
    ASSERT_FALSE(pages.empty());
    change(
        path, (pages.front() - 1) * kPage,
        [first](std::string& b) {
            const std::size_t at = first ? b.rfind(stored_log::kKey) : b.find(stored_log::kKey);
            ASSERT_NE(at, std::string::npos);
            b[at + 3] = 'X';
        },
        kPage);
    ASSERT_EQ(quickCheck(path), "ok");
}

struct Damage {
    const char* name;
    std::function<void(const std::string&)> apply;
    // Fewest records that must be kept.
    std::size_t atLeast;
    // Kept records that may differ from every stored one (a flipped bit in
    // a field the tag rules do not judge).
    std::size_t foreign = 0;
};

class DamageTable : public testing::Test {
  protected:
    void SetUp() override {
        stored_log::registerWithStore();
        engine::setLocalTimeSource([] { return engine::LocalTime{2026, 12, 24, 10, 15, 0}; });
    }
    void TearDown() override {
        SettingsStore::setRecordSizeForKey(stored_log::kKey, 0);
        engine::setLocalTimeSource({});
    }
};

TEST_F(DamageTable, EachDamageKeepsWhatIsReadableAndSaysSo) {
    const std::vector<TagData> original = tags();
    const Damage damages[] = {
        {"index page zeroed",
         [](const std::string& p) {
             const auto pages = pagesOf(p, "sqlite_autoindex_chunks_1", "leaf");
             ASSERT_FALSE(pages.empty());
             change(
                 p, (pages.front() - 1) * kPage, [](std::string& b) { b.assign(b.size(), 0); },
                 kPage);
         },
         kStored},
        // The quick check at open sees nothing; the chunks' index no longer
        // finds one of them, which a read (the first chunk's entry) or an
        // append (the last chunk's) takes for damage.
        {"index byte changed, first chunk", [](const std::string& p) { changeIndexKey(p, true); },
         kStored},
        {"index byte changed, last chunk", [](const std::string& p) { changeIndexKey(p, false); },
         kStored},
        {"data page zeroed",
         [](const std::string& p) {
             const auto pages = pagesOf(p, "chunks", "overflow");
             ASSERT_GT(pages.size(), 10u);
             change(
                 p, (pages[pages.size() / 2] - 1) * kPage,
                 [](std::string& b) { b.assign(b.size(), 0); }, kPage);
         },
         // The pages after it in its chunk can no longer be reached.
         kStored - 546 - 35},
        {"1 bit flipped in a data page",
         [](const std::string& p) {
             const auto pages = pagesOf(p, "chunks", "overflow");
             ASSERT_GT(pages.size(), 10u);
             change(
                 p, (pages[pages.size() / 2] - 1) * kPage + 2000,
                 [](std::string& b) { b[0] = static_cast<char>(b[0] ^ 0x10); }, 1);
         },
         kStored - 1, 1},
        {"truncated to half",
         [](const std::string& p) {
             ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(std::filesystem::file_size(p) / 2)),
                       0);
         },
         1},
    };
    std::string table = "damage | kept of 1500 | reported | writes after\n";
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        engine_store::TempDir dir;
        const std::string path = dir.path() + "settings.db";
        {
            SettingsStore store(path);
            ASSERT_TRUE(store.setIntegerForKey("Language_type", 3));
            ASSERT_TRUE(store.setDataForKey(stored_log::kKey,
                                            reinterpret_cast<const unsigned char*>(original.data()),
                                            original.size() * sizeof(TagData)));
            ASSERT_TRUE(store.checkpoint());
        }
        damage.apply(path);
        SettingsStore store(path);
        ASSERT_TRUE(store.isOpen());
        std::vector<unsigned char> bytes;
        ASSERT_EQ(store.readData(stored_log::kKey, bytes), ReadStatus::Found);
        ASSERT_EQ(bytes.size() % sizeof(TagData), 0u);
        const std::size_t kept = bytes.size() / sizeof(TagData);
        EXPECT_GE(kept, damage.atLeast);
        // Every kept record is one of the stored ones, in stored order.
        std::size_t next = 0;
        std::size_t foreign = 0;
        for (std::size_t k = 0; k < kept; ++k) {
            std::size_t at = next;
            while (at < kStored && std::memcmp(bytes.data() + k * sizeof(TagData), &original[at],
                                               sizeof(TagData)) != 0) {
                ++at;
            }
            if (at == kStored) {
                ++foreign;
                continue;
            }
            next = at + 1;
        }
        EXPECT_LE(foreign, damage.foreign) << "kept records that are none of the stored ones";
        if (kept < kStored) {
            const auto& records = store.getLastRecovery().records;
            ASSERT_EQ(records.count(stored_log::kKey), 1u);
            EXPECT_EQ(records.at(stored_log::kKey).kept, kept);
            EXPECT_EQ(records.at(stored_log::kKey).stored, kStored);
        }
        const bool writes = store.appendDataForKey(
            stored_log::kKey, reinterpret_cast<const unsigned char*>(&original[0]),
            sizeof(TagData));
        EXPECT_TRUE(writes);
        // Found by the read or, for damage only a write meets, by the write.
        const bool reported = store.getLastRecovery().happened;
        EXPECT_TRUE(reported);
        table += std::string(damage.name) + " | " + std::to_string(kept) + " | " +
                 (reported ? "yes" : "no") + " | " + (writes ? "yes" : "no") + "\n";
    }
    std::printf("%s", table.c_str());
}

}  // namespace
