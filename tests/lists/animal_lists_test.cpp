/*
 * Checks that imported animal lists survive in the same SQLite file as the settings, and that
 * imports which fail change nothing. Each test gets its own scratch directory, and a restart is
 * played by opening a second AnimalLists on the same path, so what the second one finds must have
 * come from disk. Imports go in as bytes or as a file, and the results are looked up by tag key.
 */
#include "pages/lists/animal_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/local_time.h"
#include "engine/settings_store.h"
#include "pages/lists/list_store.h"

#include <sqlite3.h>
#include "text/support/scratch_dir.h"

namespace {

using Outcome = AnimalLists::ImportReport::Outcome;

// Builds a scanner record from twelve BCD digits, two to a byte: 00 01 23 45 67 89 is tag
// 000123456789. The array reference makes the compiler refuse any length but six, which keeps the
// copy and numberLength in step.
TagData fdxb(const unsigned char (&bcd)[6]) {
    TagData tag;
    tag.tagType = 1;
    std::memcpy(tag.number, bcd, sizeof bcd);
    tag.numberLength = 6;
    return tag;
}

class Lists : public ::testing::Test {
  protected:
    // The same path on every call, so each object opened on it within a test shares one database.
    std::string database() const { return dir.file("settings.db"); }
    test_support::ScratchDir dir;
};

// The settings store stays open throughout, so the list import writes to a file that another
// connection is using. The inner scope closes the first AnimalLists before the second one reads.
TEST_F(Lists, AnImportIsStoredBesideTheSettingsAndReadBackAfterARestart) {
    engine::SettingsStore settings(database());
    ASSERT_TRUE(settings.isOpen());
    const unsigned char log[120] = {1, 2, 3};
    ASSERT_TRUE(settings.setDataForKey("Reader_tag_data", log, sizeof log));
    {
        AnimalLists lists(database());
        dir.write("Herd North.csv", "EID,VID,Name\n982000123456789,0042,Bella\n");
        const auto report = lists.importFile(dir.file("Herd North.csv"));
        EXPECT_EQ(report.outcome, Outcome::Imported);
        EXPECT_EQ(report.listName, "Herd North");
        EXPECT_EQ(report.imported, 1u);
        EXPECT_FALSE(report.replaced);
    }
    // The settings and the tag log are as they were, and still writable.
    EXPECT_EQ(settings.getDataForKey("Reader_tag_data"),
              std::vector<unsigned char>(log, log + sizeof log));
    EXPECT_TRUE(settings.setIntegerForKey("Language", 3));

    AnimalLists reopened(database());
    ASSERT_EQ(reopened.lists().size(), 1u);
    // The file has 982000123456789 and the scanner record only the last twelve digits, yet they
    // meet in one key. The neighbour ending in 90 must not match.
    const auto match = reopened.find(fdxb({0x00, 0x01, 0x23, 0x45, 0x67, 0x89}));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->visualId(), "0042");
    EXPECT_EQ(match->name(), "Bella");
    EXPECT_EQ(match->list->name(), "Herd North");
    EXPECT_FALSE(reopened.find(fdxb({0x00, 0x01, 0x23, 0x45, 0x67, 0x90})));
}

// List A first holds tags 1 and 2, and its second import holds tag 1 alone. Tag 2 must vanish,
// since an import replaces the list and does not merge into it, while list B keeps tag 9.
TEST_F(Lists, ReimportingANameReplacesThatListOnly) {
    AnimalLists lists(database());
    int changes = 0;
    lists.listen([&changes] { ++changes; });
    ASSERT_TRUE(
        lists.importBytes("EID,VID\n982000000000001,old\n982000000000002,gone\n", "A").ok());
    ASSERT_TRUE(lists.importBytes("EID,VID\n982000000000009,other\n", "B").ok());
    const auto again = lists.importBytes("EID,VID\n982000000000001,new\n", "A");
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.replaced);
    // One notification for each successful import: A, B, then A again.
    EXPECT_EQ(changes, 3);

    // The same checks run on the live object and on one freshly loaded from disk, so memory and
    // database have to agree, down to the order of the lists.
    for (AnimalLists* view : {&lists, new AnimalLists(database())}) {
        ASSERT_EQ(view->lists().size(), 2u);
        EXPECT_EQ(view->lists()[0].name(), "A");
        EXPECT_EQ(view->find(*tag_key::fromText("000000000001"))->visualId(), "new");
        EXPECT_FALSE(view->find(*tag_key::fromText("000000000002")));
        EXPECT_EQ(view->find(*tag_key::fromText("000000000009"))->visualId(), "other");
        if (view != &lists) {
            delete view;
        }
    }
    // The count is read through a new object, which shows that the removal reached the database.
    ASSERT_TRUE(lists.removeList("A"));
    EXPECT_EQ(AnimalLists(database()).lists().size(), 1u);
}

TEST_F(Lists, AFailedImportLeavesEveryListAsItWas) {
    AnimalLists lists(database());
    ASSERT_TRUE(lists.importBytes("EID,VID\n982000000000001,kept\n", "A").ok());

    EXPECT_EQ(lists.importBytes("Name\nBella\n", "A").outcome, Outcome::NoTagColumn);
    // The length is given because the text starts with a zero byte, which would otherwise end the
    // string at once.
    EXPECT_EQ(lists.importBytes(std::string("\0\1", 2), "A").outcome, Outcome::NotText);
    EXPECT_EQ(lists.importFile(dir.file("missing.csv")).outcome, Outcome::Unreadable);
    // A line without a tag number is reported; a file of nothing else is
    // no list at all.
    const auto none = lists.importBytes("EID,VID\n,1\n", "A");
    EXPECT_EQ(none.outcome, Outcome::NoTagColumn);

    // SQLite creates a missing file but not missing folders, so this database cannot be opened.
    // The import then reports NotSaved and must not leave the list in memory either.
    AnimalLists unwritable(dir.file("no/such/folder/settings.db"));
    EXPECT_EQ(unwritable.importBytes("EID,VID\n982000000000001,x\n", "A").outcome,
              Outcome::NotSaved);
    EXPECT_TRUE(unwritable.lists().empty());

    AnimalLists reopened(database());
    ASSERT_EQ(reopened.lists().size(), 1u);
    EXPECT_EQ(reopened.find(*tag_key::fromText("000000000001"))->visualId(), "kept");
}

TEST_F(Lists, AnOversizedFileIsRefusedUnread) {
    AnimalLists lists(database());
    const std::string path = dir.file("huge.csv");
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // A sparse file: no time spent writing it.
        ASSERT_EQ(std::fseek(file, static_cast<long>(AnimalLists::kMaxFileBytes), SEEK_SET), 0);
        // Writing one byte at offset kMaxFileBytes makes the file one byte longer than the limit,
        // the smallest size that must be refused.
        std::fputc('\n', file);
        std::fclose(file);
    }
    EXPECT_EQ(lists.importFile(path).outcome, Outcome::TooLarge);
}

TEST_F(Lists, StoredRowsThatDoNotReadBackWholeAreLeftOut) {
    AnimalList list("x", {"VID"}, 0, -1);
    ASSERT_TRUE(list.add(5, 2, {"a"}));
    std::string bytes = list.rowsToBytes();
    AnimalList back;
    EXPECT_TRUE(back.rowsFromBytes(bytes));
    // One byte short is enough to refuse the whole blob; the rows before the cut are not accepted
    // on their own.
    EXPECT_FALSE(back.rowsFromBytes(bytes.substr(0, bytes.size() - 1)));
    EXPECT_FALSE(back.rowsFromBytes(bytes + bytes));  // the same tag twice
}

// A settings file whose list table is from before the import time was
// kept: its lists read back with none, and new imports keep theirs.
TEST_F(Lists, ATableFromBeforeTheImportTimeGetsItsColumn) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE animal_lists(name TEXT PRIMARY KEY NOT NULL,"
                               " columns INTEGER NOT NULL, headers BLOB NOT NULL,"
                               " visual_column INTEGER NOT NULL, name_column INTEGER NOT NULL,"
                               " animals INTEGER NOT NULL, rows BLOB NOT NULL)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // A fixed clock makes the stored import time predictable.
    engine::setLocalTimeSource([] { return engine::LocalTime{2024, 5, 17, 14, 0, 0}; });
    {
        AnimalLists lists(database());
        EXPECT_TRUE(lists.importBytes("EID,VID\n982000123456789,0042\n", "Herd").ok());
    }
    // Dropped before the reopen, so the time checked below has to come from the stored row.
    engine::setLocalTimeSource(nullptr);
    AnimalLists reopened(database());
    ASSERT_EQ(reopened.lists().size(), 1u);
    // 2024-05-17 14:00 in seconds from 2000-01-01.
    EXPECT_EQ(reopened.lists()[0].importedAt(), std::int64_t{8903} * 86400 + 14 * 3600);
    // Removal, one transaction, leaves nothing of it.
    EXPECT_TRUE(reopened.removeList("Herd"));
    AnimalLists after(database());
    EXPECT_TRUE(after.lists().empty());
}

}  // namespace
