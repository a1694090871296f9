/*
 * Drives the settings store through its public calls and checks that what is written comes back,
 * in the same store and after the file is opened again. The fixture gives its tests one database
 * path, and they close a store by ending its scope, so a later open can take its answers only from
 * the file. Generated byte patterns stand in for real data, with lengths chosen around the 64 KiB
 * row size. The last two tests leave the fixture's helper aside: one uses a path that cannot be
 * opened, the other the process-wide instance, whose writable path has to be put back afterwards.
 */
#include "engine/settings_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine_store/support/temp_dir.h"

namespace {

using engine::SettingsStore;
using engine_store::TempDir;
using Bytes = std::vector<unsigned char>;

// Values are stored in 64 KiB rows; sizes around that catch seam errors.
constexpr std::size_t kChunk = std::size_t{64} * 1024;

// Gives the same bytes for the same length and seed, so a test can build its expected value again
// instead of keeping it. The multiplication spreads neighbouring seeds apart, and unsigned
// overflow simply wraps.
Bytes patternBytes(std::size_t length, std::uint32_t seed) {
    Bytes bytes(length);
    std::uint32_t state = seed * 2654435761u + 1;
    for (unsigned char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top eight bits are taken because the low bits of such a generator repeat after very
        // few steps.
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

class SettingsStoreTest : public testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }

    // Each call makes a separate store on the same path. The check is an EXPECT because ASSERT
    // macros return without a value and cannot be used in a function that returns one.
    std::unique_ptr<SettingsStore> open() {
        auto store = std::make_unique<SettingsStore>(dir_ / "settings.db");
        EXPECT_TRUE(store->isOpen());
        return store;
    }

    TempDir dir_;
};

TEST_F(SettingsStoreTest, EveryKindSurvivesReopen) {
    // 131089 bytes: two full rows and a third holding 17 bytes.
    const Bytes data = patternBytes(kChunk * 2 + 17, 1);
    {
        auto store = open();
        ASSERT_TRUE(store->setStringForKey("RFID_HAVE_CONNECTED_UUID_KEY", "AA:BB:CC:DD"));
        ASSERT_TRUE(store->setIntegerForKey("Language_type", 3));
        ASSERT_TRUE(store->setIntegerForKey("min", INT_MIN));
        ASSERT_TRUE(store->setIntegerForKey("max", INT_MAX));
        ASSERT_TRUE(store->setDataForKey("Reader_tag_data", data.data(), data.size()));
        // A later write to the same key is the one that survives.
        ASSERT_TRUE(store->setIntegerForKey("Language_type", 5));
    }
    auto store = open();
    EXPECT_EQ(store->getStringForKey("RFID_HAVE_CONNECTED_UUID_KEY"), "AA:BB:CC:DD");
    // The fallback 2 differs from both the first value 3 and the final 5, so a failure shows
    // whether the key was lost or the later write was.
    EXPECT_EQ(store->getIntegerForKey("Language_type", 2), 5);
    EXPECT_EQ(store->getIntegerForKey("min"), INT_MIN);
    EXPECT_EQ(store->getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(store->getDataSizeForKey("Reader_tag_data"), data.size());
    EXPECT_EQ(store->getDataForKey("Reader_tag_data"), data);
    EXPECT_EQ(store->getIntegerForKey("absent", 2), 2);
    EXPECT_EQ(store->getStringForKey("absent", "none"), "none");
    EXPECT_TRUE(store->getDataForKey("absent").empty());
}

TEST_F(SettingsStoreTest, TenMegabyteValueRoundTripsAndShrinks) {
    // 10485883 bytes: 160 full rows and one of 123 bytes.
    const Bytes big = patternBytes(std::size_t{10} * 1024 * 1024 + 123, 2);
    {
        auto store = open();
        ASSERT_TRUE(store->setDataForKey("big", big.data(), big.size()));
        EXPECT_EQ(store->getDataForKey("big"), big);
    }
    auto store = open();
    EXPECT_EQ(store->getDataSizeForKey("big"), big.size());
    EXPECT_EQ(store->getDataForKey("big"), big);

    // Replacing by a shorter value leaves nothing of the longer one behind.
    const Bytes small = patternBytes(10, 3);
    ASSERT_TRUE(store->setDataForKey("big", small.data(), small.size()));
    // The append has to land right after the 10 new bytes. A row or a length left from the long
    // value would make the result differ from the 20 bytes expected.
    ASSERT_TRUE(store->appendDataForKey("big", small.data(), small.size()));
    Bytes twice = small;
    twice.insert(twice.end(), small.begin(), small.end());
    EXPECT_EQ(store->getDataForKey("big"), twice);
}

TEST_F(SettingsStoreTest, AppendsReadBackAsTheConcatenation) {
    // When setFirst is false the key starts out absent and initialLength is not used.
    struct Case {
        const char* name;
        bool setFirst;
        std::size_t initialLength;
        std::vector<std::size_t> appendLengths;
    };
    std::vector<std::size_t> many;
    // Lengths run from 1 to 500 in uneven steps: i = 13 gives 482, i = 14 wraps to 19. As 37 and
    // 500 share no factor, no length repeats within the 300.
    for (std::size_t i = 0; i < 300; ++i) {
        many.push_back(1 + (i * 37) % 500);  // about 75 KB, crossing a chunk seam mid-append
    }
    // In the seam case the first three appends add exactly 65536 bytes, ending the value on the
    // second seam, and the last byte goes past it. The spanning case reaches 196623 bytes, 15
    // beyond three full rows.
    const Case cases[] = {
        {"absent key", false, 0, many},
        {"value made by set", true, kChunk + 100, many},
        {"set ending on a chunk seam", true, kChunk, {120, 120, kChunk - 240, 1}},
        {"empty value made by set", true, 0, {0, 120, 0}},
        {"one append spanning chunks", true, 10, {3 * kChunk + 5}},
        {"absent key, nothing appended", false, 0, {0}},
    };
    // Each buffer takes the next seed, so a record that is repeated, dropped or out of order
    // changes the comparison.
    std::uint32_t seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database file, so each needs its own key; otherwise the absent-key
        // cases would find an earlier value.
        const std::string key = std::string("log ") + c.name;
        Bytes expected;
        {
            auto store = open();
            if (c.setFirst) {
                expected = patternBytes(c.initialLength, seed++);
                ASSERT_TRUE(store->setDataForKey(key, expected.data(), expected.size()));
            }
            for (std::size_t length : c.appendLengths) {
                const Bytes record = patternBytes(length, seed++);
                ASSERT_TRUE(store->appendDataForKey(key, record.data(), record.size()));
                expected.insert(expected.end(), record.begin(), record.end());
            }
            EXPECT_EQ(store->getDataSizeForKey(key), expected.size());
            EXPECT_EQ(store->getDataForKey(key), expected);
        }
        {
            // The same bytes in their stored pieces, never more than a chunk at a time.
            auto store = open();
            // Pieces are joined in the order they arrive, so the comparison below checks their
            // order as well as their content.
            Bytes pieces;
            EXPECT_EQ(store->readDataInPieces(key,
                                              [&pieces](const unsigned char* bytes, std::size_t n) {
                                                  EXPECT_LE(n, kChunk);
                                                  pieces.insert(pieces.end(), bytes, bytes + n);
                                              }),
                      SettingsStore::ReadStatus::Found);
            EXPECT_EQ(pieces, expected);
        }
        auto store = open();
        // An empty result alone could also mean an absent key. This check shows that appending
        // zero bytes to an absent key still creates it.
        EXPECT_TRUE(store->hasKey(key));
        EXPECT_EQ(store->getDataForKey(key), expected);
    }
}

TEST_F(SettingsStoreTest, EachKeyHoldsOneValueOfOneKind) {
    auto store = open();
    // One byte more than a row, so a replace or delete that cleared just the first row would leave
    // something behind.
    const Bytes data = patternBytes(kChunk + 1, 4);
    const unsigned char tail[] = {1, 2, 3};

    // Appending would have to discard a string or an integer: refused.
    ASSERT_TRUE(store->setStringForKey("text", "keep me"));
    ASSERT_TRUE(store->setIntegerForKey("number", 42));
    EXPECT_FALSE(store->appendDataForKey("text", tail, sizeof tail));
    EXPECT_FALSE(store->appendDataForKey("number", tail, sizeof tail));
    EXPECT_EQ(store->getStringForKey("text"), "keep me");
    EXPECT_EQ(store->getIntegerForKey("number"), 42);
    // Reading a value as another kind gives the caller's fallback; the store does not convert
    // between text and numbers.
    EXPECT_EQ(store->getIntegerForKey("text", -1), -1);
    EXPECT_EQ(store->getStringForKey("number", "fallback"), "fallback");

    // Replacing or deleting bytes drops every chunk: a fresh append later
    // gives exactly the appended bytes.
    struct Replace {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*apply)(SettingsStore&, const std::string&);
    };
    const Replace replaces[] = {
        {"string",
         [](SettingsStore& s, const std::string& k) { return s.setStringForKey(k, "x"); }},
        {"integer",
         [](SettingsStore& s, const std::string& k) { return s.setIntegerForKey(k, 1); }},
        {"delete", [](SettingsStore& s, const std::string& k) { return s.deleteValueForKey(k); }},
    };
    for (const Replace& replace : replaces) {
        SCOPED_TRACE(replace.name);
        const std::string key = std::string("replaced by ") + replace.name;
        ASSERT_TRUE(store->setDataForKey(key, data.data(), data.size()));
        ASSERT_TRUE(replace.apply(*store, key));
        // The size is 0 for two reasons: after a string or integer write the key holds another
        // kind, and after a delete it is absent.
        EXPECT_EQ(store->getDataSizeForKey(key), 0u);
        EXPECT_TRUE(store->getDataForKey(key).empty());
        // Needed before the append, which is refused on a string or an integer. In the delete case
        // the key is already gone, and deleting it again must still succeed.
        ASSERT_TRUE(store->deleteValueForKey(key));
        EXPECT_FALSE(store->hasKey(key));
        ASSERT_TRUE(store->appendDataForKey(key, tail, sizeof tail));
        EXPECT_EQ(store->getDataForKey(key), Bytes(tail, tail + sizeof tail));
    }

    EXPECT_TRUE(store->deleteValueForKey("never there"));
    // A null pointer with a nonzero length is refused and must not create the key. Null with
    // length 0 is a valid empty value, as the next test stores one.
    EXPECT_FALSE(store->setDataForKey("null", nullptr, 5));
    EXPECT_FALSE(store->appendDataForKey("null", nullptr, 5));
    EXPECT_FALSE(store->hasKey("null"));
}

TEST_F(SettingsStoreTest, EmptyValuesAreStoredNotAbsent) {
    {
        auto store = open();
        ASSERT_TRUE(store->setStringForKey("empty string", ""));
        ASSERT_TRUE(store->setDataForKey("empty data", nullptr, 0));
        ASSERT_TRUE(store->setStringForKey("", "empty key"));
    }
    auto store = open();
    EXPECT_TRUE(store->hasKey("empty string"));
    // The fallback is not empty, so getting an empty string proves that the stored value was
    // found.
    EXPECT_EQ(store->getStringForKey("empty string", "fallback"), "");
    EXPECT_TRUE(store->hasKey("empty data"));
    EXPECT_EQ(store->getDataSizeForKey("empty data"), 0u);
    EXPECT_EQ(store->getStringForKey(""), "empty key");
}

TEST_F(SettingsStoreTest, KeysAreDataNeverSql) {
    // The two keys with a zero byte are built with explicit lengths, 10 and 9, because a string
    // made from a bare literal would stop at that byte. They share the start "nul", so a store
    // that cut keys there would merge them and make hasKey("nul") true. The last key consists of
    // bytes outside ASCII.
    const std::vector<std::string> keys = {
        "'; DROP TABLE settings; --",
        "\" OR 1=1 --",
        "a'b\"c`d",
        "%",
        "_",
        "?1",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",
    };
    {
        auto store = open();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ASSERT_TRUE(store->setStringForKey(keys[i], "value " + std::to_string(i)));
            // Lengths go from 0 to 8000 and the seed is the index, so the reading loop can rebuild
            // each value and would notice two keys being mixed up.
            const Bytes data = patternBytes(i * 1000, static_cast<std::uint32_t>(i));
            ASSERT_TRUE(store->setDataForKey(keys[i] + "#data", data.data(), data.size()));
        }
    }
    auto store = open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store->getStringForKey(keys[i]), "value " + std::to_string(i));
        EXPECT_EQ(store->getDataForKey(keys[i] + "#data"),
                  patternBytes(i * 1000, static_cast<std::uint32_t>(i)));
    }
    // Wildcards and prefixes match only themselves.
    EXPECT_FALSE(store->hasKey("x"));
    EXPECT_FALSE(store->hasKey("nul"));
    // Used as a pattern, this key would match every other one. The "_" entry, at index 4, must
    // still hold its value afterwards.
    ASSERT_TRUE(store->deleteValueForKey("%"));
    EXPECT_FALSE(store->hasKey("%"));
    EXPECT_EQ(store->getStringForKey("_"), "value 4");
}

TEST_F(SettingsStoreTest, StoreThatCannotOpenAnswersWithFallbacks) {
    // A file that is not a database is rebuilt (see the recovery tests); a
    // folder that is not there cannot be helped.
    const unsigned char byte = 7;
    SettingsStore store(dir_ / "missing/folder/settings.db");
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.getStringForKey("k", "fallback"), "fallback");
    EXPECT_EQ(store.getIntegerForKey("k", 9), 9);
    EXPECT_TRUE(store.getDataForKey("k").empty());
    EXPECT_EQ(store.getDataSizeForKey("k"), 0u);
    EXPECT_FALSE(store.hasKey("k"));
    EXPECT_FALSE(store.setStringForKey("k", "v"));
    EXPECT_FALSE(store.setIntegerForKey("k", 1));
    EXPECT_FALSE(store.setDataForKey("k", &byte, 1));
    EXPECT_FALSE(store.appendDataForKey("k", &byte, 1));
    EXPECT_FALSE(store.deleteValueForKey("k"));
    EXPECT_FALSE(store.checkpoint());
    EXPECT_FALSE(store.getLastRecovery().happened);
    // Neither the failed open nor the calls after it may create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(SettingsStoreTest, AppStoreLivesInTheWritableDirectory) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string savedWritablePath = files->getWritablePath();
    const std::string writable = dir_ / "data/vantrel";

    // The path is set before the reset, so that the instance built by the next getInstance call
    // uses it.
    files->setWritablePath(writable);
    SettingsStore::resetInstance();
    SettingsStore* store = SettingsStore::getInstance();
    // The checks in this test are EXPECTs: an ASSERT would return early and leave the shared
    // FileUtils pointing at the temporary folder for later tests.
    EXPECT_TRUE(store->isOpen());
    EXPECT_EQ(store->getPath(), writable + "/settings.db");
    EXPECT_EQ(SettingsStore::getInstance(), store);
    EXPECT_TRUE(store->setIntegerForKey("Language_type", 4));

    SettingsStore::resetInstance();
    EXPECT_TRUE(files->isFileExist(writable + "/settings.db"));
    // The instance is fetched again rather than through the earlier pointer, which must not be
    // used after a reset. Reading 4 instead of the fallback 2 shows that the value came from the
    // file.
    EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("Language_type", 2), 4);

    // Drops the instance tied to the temporary folder before the old path returns, so later
    // callers get a store built on the restored path.
    SettingsStore::resetInstance();
    files->setWritablePath(savedWritablePath);
}

}  // namespace
