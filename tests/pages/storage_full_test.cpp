/*
 * Checks what the log page does when its writes hit a full disk: live tags, a CSV export and a
 * delete. SetUp moves the writable path and the settings store to a small disk, then loads a log
 * page there. Each test fills that disk, acts through live reads or button clicks, and compares
 * three things: the rows in the list, the bytes in the store and the text of the message dialog.
 * It then makes room and checks that list and store agree again, or that the export works.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "engine/widgets/button.h"
#include "engine_store/support/small_disk.h"
#include "pages/log/log_layer.h"
#include "pages/log/stored_log.h"
#include "pages/support/page_fixture.h"
#include "views/my_scroll_view.h"

namespace {

using page_test::PageTest;

// The log page with its settings on a disk of 8 MiB (room for the WAL the
// test's writes grow) that the test fills.
class FullDisk : public PageTest {
  protected:
    // The base starts the app first, so the path set here replaces its own. The store is reset
    // after the path changes, so that it opens on the small disk, and before the page loads, so
    // that the page reads its log from there.
    void SetUp() override {
        PageTest::SetUp();
        disk_ = std::make_unique<test_support::SmallDisk>(8 * 1024 * 1024);
        if (!disk_->mounted()) {
            GTEST_SKIP() << test_support::SmallDisk::kSkipMessage;
        }
        engine::FileUtils::getInstance()->setWritablePath(disk_->path());
        engine::SettingsStore::resetInstance();
        page_ = loadLayoutRoot<LOGLayer>(LOGLayer::kLayoutFile);
        ASSERT_NE(page_, nullptr);
        mainScene()->replaceLayer(page_);
    }
    // This also runs after a skip or a failed assertion in SetUp, when page_ may still be null, so
    // it goes through the singleton. The disk goes last, once the store that had its files there
    // has been reset.
    void TearDown() override {
        LOGLayer::getInstance()->listenForLiveTags();
        PageTest::TearDown();
        engine::SettingsStore::resetInstance();
        disk_.reset();
    }

    std::vector<unsigned char> stored() const {
        return engine::SettingsStore::getInstance()->getDataForKey(stored_log::kKey);
    }
    // The rows' records in list order, as the stored log should hold them.
    std::vector<unsigned char> rowImage() const {
        // Copies the object bytes of each tag, so comparing with the store is exact to the byte
        // and shows a change of order as well.
        std::vector<unsigned char> bytes;
        for (const TagItem& item : page_->getList()->getTagItems()) {
            const auto* at = reinterpret_cast<const unsigned char*>(&item.tag);
            bytes.insert(bytes.end(), at, at + sizeof(TagData));
        }
        return bytes;
    }
    static void closeMessage() {
        if (engine::Node* message = openMessage()) {
            ASSERT_TRUE(click(message->getChildByName("Btn_Cancel")));
        }
    }
    // The export button, then the CSV text file as the kind of file.
    void exportCsv() const {
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(click(header("Btn_send")));
        ASSERT_NE(openMessage(), nullptr);
        ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportCsv")));
    }
    static std::string notSavedText(bool noRoom) {
        return text("LogTagsNotSaved") + "\n" +
               text(noRoom ? "LogReasonNoRoom" : "LogReasonUnavailable");
    }
    engine::Button* header(const char* name) const {
        return page_->getChildByName("TOP")->childNamed<engine::Button>(name);
    }

    std::unique_ptr<test_support::SmallDisk> disk_;
    LOGLayer* page_ = nullptr;
};

TEST_F(FullDisk, LiveTagsThatCannotBeStoredWaitInOrderAndAreStoredOnceThereIsRoom) {
    for (int i = 0; i < 3; ++i) {
        readLive(record(1, i, 100 + i));
    }
    ASSERT_EQ(stored().size(), 3 * sizeof(TagData));
    disk_->fill();

    for (int i = 0; i < 40; ++i) {
        readLive(record(2, i, 200 + i));
    }
    const std::size_t shown = page_->getList()->getTagItemCount();
    // 3 rows from before the disk was full and 40 after: a row is shown whether or not it could be
    // stored. If 10 of the 40 still fitted, 13 would be stored and 30 would wait.
    ASSERT_EQ(shown, 43u);
    const std::vector<unsigned char> kept = stored();
    const std::size_t storedCount = kept.size() / sizeof(TagData);
    // Every row is either stored or waits, and what is stored is the first rows.
    EXPECT_GT(page_->getUnsaved().waitingCount(), 0u);
    EXPECT_EQ(storedCount + page_->getUnsaved().waitingCount(), shown);
    const std::vector<unsigned char> rows = rowImage();
    EXPECT_EQ(std::memcmp(kept.data(), rows.data(), kept.size()), 0);
    // Told once, with the reason.
    EXPECT_EQ(messageText(), notSavedText(true));
    closeMessage();
    readLive(record(3, 0, 300));
    EXPECT_EQ(openMessage(), nullptr);

    // Room again: the retry the app makes on return to the foreground
    // stores everything in order.
    disk_->makeRoom();
    EXPECT_TRUE(page_->retryUnsaved());
    EXPECT_TRUE(page_->getUnsaved().empty());
    EXPECT_EQ(stored(), rowImage());

    // A later failure is told again.
    disk_->fill();
    // A write may still fit after the fill, so tags are read until the first message, at most 20.
    for (int i = 0; i < 20 && openMessage() == nullptr; ++i) {
        readLive(record(4, i, 400 + i));
    }
    EXPECT_EQ(messageText(), notSavedText(true));
    closeMessage();
    disk_->makeRoom();
    // No explicit retry here: the next live tag takes the waiting ones along.
    readLive(record(5, 0, 500));
    EXPECT_TRUE(page_->getUnsaved().empty());
    EXPECT_EQ(stored(), rowImage());
}

TEST_F(FullDisk, ExportThatCannotBeWrittenSharesNothingAndLeavesNoOlderFile) {
    readLive(record(1, 0, 100));
    exportCsv();
    ASSERT_EQ(shared.size(), 1u);
    // The path is kept because the later exports must write the same file; the failed one has to
    // remove it, or old data would pass for new.
    const std::string file = page_->getSaveFile();
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(file));
    shared.clear();

    disk_->fill();
    exportCsv();
    EXPECT_TRUE(shared.empty());
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(file));
    EXPECT_EQ(messageText(), text("LogExportFailed") + "\n" + text("LogReasonNoRoom"));
    closeMessage();

    disk_->makeRoom();
    exportCsv();
    EXPECT_EQ(shared, std::vector<std::string>{file});
}

TEST_F(FullDisk, DeleteWhoseSaveFailsKeepsTheStoredLogAndStoresTheListLater) {
    for (int i = 0; i < 5; ++i) {
        readLive(record(1, i, 100 + i));
    }
    const std::vector<unsigned char> before = stored();
    ASSERT_EQ(before.size(), 5 * sizeof(TagData));
    disk_->fill();
    // Select all, delete, confirm.
    ASSERT_TRUE(click(header("Btn_delete")));
    ASSERT_TRUE(click(header("Btn_All")));
    ASSERT_TRUE(click(header("Btn_delete")));
    // The confirmation hangs on the page, not on the main scene, so openMessage would not find it.
    engine::Node* confirmation = page_->getChildByName("WARNNING_action");
    ASSERT_NE(confirmation, nullptr);
    ASSERT_TRUE(click(confirmation->getChildByName("Btn_Delete")));
    run(0.7f);

    EXPECT_EQ(page_->getList()->getTagItemCount(), 0u);
    // The list is empty while the store still holds all five records.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(messageText(), text("LogDeleteNotSaved") + "\n" + text("LogReasonNoRoom"));
    closeMessage();

    disk_->makeRoom();
    readLive(record(2, 0, 200));
    EXPECT_TRUE(page_->getUnsaved().empty());
    EXPECT_EQ(stored(), rowImage());
    // One record, not six: the new save writes the list as it is now, so the deleted rows do not
    // come back.
    EXPECT_EQ(stored().size(), sizeof(TagData));
}

}  // namespace
