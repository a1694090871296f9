// Whether the last run ended cleanly decides when the whole-file check
// runs: at open after an unclean end, later (owed) after a clean one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/settings_store.h"
#include "engine_store/support/temp_dir.h"

namespace {

using engine::SettingsStore;

// The app's choice for the test's time; every other test checks at open.
class DeferredCheck {
  public:
    DeferredCheck() { SettingsStore::setOpenCheck(SettingsStore::OpenCheck::DeferredWhenClean); }
    ~DeferredCheck() { SettingsStore::setOpenCheck(SettingsStore::OpenCheck::AtOpen); }
    DeferredCheck(const DeferredCheck&) = delete;
    DeferredCheck& operator=(const DeferredCheck&) = delete;
};

TEST(CleanEnd, MarkedAtCloseAndAtCheckpointAndGoneWithTheNextWrite) {
    engine_store::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "settings.db";
    const std::string mark = path + ".closed";
    {
        SettingsStore first(path);
        ASSERT_TRUE(first.setIntegerForKey("a", 1));
    }
    EXPECT_TRUE(std::filesystem::exists(mark));

    const DeferredCheck deferred;
    SettingsStore store(path);
    ASSERT_TRUE(store.isOpen());
    EXPECT_TRUE(store.isCheckOwed()) << "a clean end leaves the check for later";
    EXPECT_EQ(store.getIntegerForKey("a"), 1);
    EXPECT_TRUE(std::filesystem::exists(mark)) << "reads keep the end clean";
    ASSERT_TRUE(store.setIntegerForKey("a", 2));
    EXPECT_FALSE(std::filesystem::exists(mark)) << "a write ends the clean state";

    // The files as a kill now would leave them, and a mark beside them as
    // a removal that did not reach the disk would: the WAL's frames tell.
    const std::string copy = dir / "copy.db";
    std::filesystem::copy_file(path, copy);
    std::filesystem::copy_file(path + "-wal", copy + "-wal");
    std::filesystem::copy_file(path + "-wal", copy + ".closed");
    std::filesystem::resize_file(copy + ".closed", 0);
    {
        SettingsStore killed(copy);
        ASSERT_TRUE(killed.isOpen());
        EXPECT_FALSE(killed.isCheckOwed()) << "checked at open, as after a kill";
        EXPECT_EQ(killed.getIntegerForKey("a"), 2);
    }
    ASSERT_TRUE(store.setIntegerForKey("a", 3));
    // Going to the background copies everything into the main file.
    ASSERT_TRUE(store.checkpoint());
    EXPECT_TRUE(std::filesystem::exists(mark));

    store.finishOwedCheck();
    EXPECT_FALSE(store.isCheckOwed());
    EXPECT_EQ(store.recoveryCount(), 0u);
    EXPECT_EQ(store.getIntegerForKey("a"), 3);
}

}  // namespace
