// What the memory page shows while it works and when it has nothing: the
// bar under the header, the busy indicator of an erase, the empty notes.
#include <gtest/gtest.h>

#include <string>

#include "app/main_scene.h"
#include "engine/director.h"
#include "engine/widgets/skeleton_node.h"
#include "engine/widgets/text.h"
#include "link/ble_handler.h"
#include "pages/memory/download_progress.h"
#include "pages/memory/memory_empty_note.h"
#include "pages/memory/memory_scene.h"
#include "pages/support/page_fixture.h"
#include "sim/fault.h"
#include "text/fill_text.h"
#include "views/my_scroll_view.h"
#include "views/progress_strip.h"

namespace {

using memory_empty_note::PageState;

// Each helper looks the page and its nodes up again when called, so no pointer is kept from before
// a step that may change the page.
class MemoryFeedback : public page_test::PageTest {
  protected:
    static ProgressStrip* bar() { return memory()->getProgressStrip(); }
    static engine::Text* note() { return memory()->getEmptyNote(); }
    // A missing label, a hidden one and one with empty text all give "". An expected "" therefore
    // shows that no progress can be read in the header, not that the label's string was cleared.
    static std::string headerProgress() {
        auto* label = dynamic_cast<engine::Text*>(child(memory(), "TOP/Text_Progress"));
        return label != nullptr && label->isVisible() ? label->getString() : "";
    }
    // Two clicks are needed: the header's delete button brings up the choice, and the choice's
    // Btn_DeleteAll starts the erase. A failed ASSERT here leaves only this helper, so the calling
    // test still runs on.
    static void startErase() {
        ASSERT_TRUE(click(child(child(memory(), "TOP"), "Btn_delete")));
        ASSERT_TRUE(
            click(child(memory()->getChildByName("WARNNING_action"), "Board2_2/Btn_DeleteAll")));
    }
};

TEST_F(MemoryFeedback, TheBarUnderTheHeaderFollowsTheDownloadBesideItsText) {
    scanner().fillMemory(20);
    // The second block takes a while, so the download stops half way for a look.
    auto blocks = std::make_shared<int>(0);
    // The counter sits behind a shared pointer because the lambda captures by value and is not
    // mutable, and so copies of the hook count together. Request 1 is answered normally, request 2
    // comes 3 s late, and later ones are normal again.
    scanner().setFaultHook(0x41, [blocks](const std::vector<unsigned char>& /*frame*/) {
        return ++*blocks == 2 ? sim::Fault::delayed(3.0f) : sim::Fault::none();
    });
    visit();
    run(1.0f);
    // One second in, only the first block of eight has arrived and the second is still held back,
    // so the bar stands at 8 / 20 = 40 percent.
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_FLOAT_EQ(bar()->getPercent(), 40.0f);  // 8 of 20
    EXPECT_EQ(headerProgress(),
              download_progress::progressText(text(download_progress::kTextId), 8, 20));
    // Under the header band, across the window, above the list.
    const float top = engine::Director::getInstance()->getWinSize().height - 132;
    // The local point (0, height) is the bar's upper left corner, since y grows upwards. In world
    // space it can be compared with the window height less 132.
    const engine::Vec2 corner =
        bar()->convertToWorldSpace(engine::Vec2{0, bar()->getContentSize().height});
    EXPECT_FLOAT_EQ(corner.y, top);
    EXPECT_FLOAT_EQ(bar()->getContentSize().width,
                    engine::Director::getInstance()->getWinSize().width);
    EXPECT_FALSE(note()->isVisible()) << "no empty note while it downloads";

    // Five seconds after the visit the 3 s delay is over, and the rest of the 20 records have had
    // time to follow.
    run(4.0f);
    EXPECT_EQ(memory()->getRowCount(), 20);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(headerProgress(), "");
}

// The reports give what is left and the bar shows what is done, so 75 left reads as 25 percent.
// Reports come 1 s apart, and the checks fall between them.
TEST_F(MemoryFeedback, AnErasesReportsFillTheBarUnderTheDimmedBusyIndicator) {
    scanner().fillMemory(5);
    visit();
    run(1.0f);
    scanner().setEraseSteps(4);  // reports 75, 50, 25, then 0 left
    scanner().setEraseStepInterval(1.0f);
    startErase();
    ASSERT_TRUE(busyShown());
    // The bar is up at 0 percent before the first report, so the erase is visible from the click
    // on.
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_FLOAT_EQ(bar()->getPercent(), 0.0f);

    engine::Node* busy = mainScene()->getChildByName("loading_action");
    ASSERT_NE(busy, nullptr);
    // Dimmed behind it: a cover of the whole window.
    engine::Node* dim = busy->getChildByName("Dim");
    ASSERT_NE(dim, nullptr);
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 low = dim->convertToWorldSpace(engine::Vec2{0, 0});
    const engine::Vec2 high = dim->convertToWorldSpace(
        engine::Vec2{dim->getContentSize().width, dim->getContentSize().height});
    // The cover may reach beyond the window, so its corners are compared with inequalities instead
    // of an exact size.
    EXPECT_TRUE(low.x <= 0 && low.y <= 0 && high.x >= window.width && high.y >= window.height);
    // One spinner: the skeleton leaves the drawing to its ring, which turns.
    auto* armature = busy->childNamed<engine::SkeletonNode>("ArmatureNode");
    ASSERT_NE(armature, nullptr);
    engine::Node* ring = armature->getChildByName("Spinner");
    ASSERT_NE(ring, nullptr);
    const float before = ring->getRotation();
    run(0.25f);
    EXPECT_NE(ring->getRotation(), before);

    // This makes 1.25 s since the start: the report due at 1 s is in and the one due at 2 s is
    // not.
    run(1.0f);
    EXPECT_FLOAT_EQ(bar()->getPercent(), 25.0f);
    // The header says it in numbers too.
    EXPECT_EQ(headerProgress(), fillText(text("Memory_EraseProgress"), {"25"}));
    run(1.0f);
    EXPECT_FLOAT_EQ(bar()->getPercent(), 50.0f);
    // At 4.25 s the last report, 0 left, has come. It ends the erase, so the bar and the progress
    // text go, the title returns and the rows are dropped.
    run(2.0f);
    EXPECT_FALSE(busyShown());
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(headerProgress(), "");
    EXPECT_TRUE(child(memory(), "TOP/Title_Memory")->isVisible());
    EXPECT_EQ(memory()->getRowCount(), 0);
}

TEST_F(MemoryFeedback, AnEraseThatTimesOutTakesTheBarAway) {
    scanner().fillMemory(5);
    visit();
    run(1.0f);
    scanner().setEraseSteps(1);
    // The reply to the erase request is lost, so only the time-out can end the wait; 10.5 s is
    // just past its 10 s.
    scanner().failNext(0x42, sim::Fault::dropReply());
    startErase();
    EXPECT_TRUE(bar()->isVisible());
    run(10.5f);
    EXPECT_FALSE(busyShown());
    EXPECT_FALSE(bar()->isVisible());
}

// Calls the choice of text directly with made-up states. Rows or a busy page rule out a note;
// after that a missing connection decides, then whether the scanner stores anything.
TEST_F(MemoryFeedback, TheEmptyNoteSaysWhyTheListIsEmpty) {
    struct Case {
        PageState state;
        const char* shown;  // null: none
    };
    const Case cases[] = {
        {{.rows = 0, .busy = false, .connected = false, .stored = 0},
         memory_empty_note::kNoScannerId},
        {{.rows = 0, .busy = false, .connected = true, .stored = 0},
         memory_empty_note::kNoRecordsId},
        {{.rows = 0, .busy = false, .connected = true, .stored = 12},
         memory_empty_note::kRemovedId},
        {{.rows = 0, .busy = true, .connected = true, .stored = 12}, nullptr},
        {{.rows = 3, .busy = false, .connected = true, .stored = 3}, nullptr},
        {{.rows = 3, .busy = false, .connected = false, .stored = 0}, nullptr},
    };
    for (const Case& c : cases) {
        const char* id = memory_empty_note::textIdFor(c.state);
        // Null on either side becomes "none", so a case without a note is compared and printed
        // like the others.
        EXPECT_STREQ(id == nullptr ? "none" : id, c.shown == nullptr ? "none" : c.shown)
            << "rows " << c.state.rows << " busy " << c.state.busy << " connected "
            << c.state.connected << " stored " << c.state.stored;
    }
}

TEST_F(MemoryFeedback, AScannerWithNoRecordsSaysSoAndRowsTakeTheNoteAway) {
    visit();
    run(1.0f);
    ASSERT_NE(note(), nullptr);
    EXPECT_TRUE(note()->isVisible());
    EXPECT_EQ(note()->getString(), text(memory_empty_note::kNoRecordsId));

    // The live read becomes a row at once, without another visit, and that row hides the note.
    readLive(record(1, 2));
    run(0.5f);
    ASSERT_EQ(memory()->getList()->getTagItemCount(), 1u);
    EXPECT_FALSE(note()->isVisible());

    // The app's copy removed: the scanner still holds the record.
    ASSERT_TRUE(click(child(child(memory(), "TOP"), "Btn_delete")));
    ASSERT_TRUE(
        click(child(memory()->getChildByName("WARNNING_action"), "Board2_2/Btn_DeleteAppData")));
    dismissDialogs();
    run(0.1f);
    // The list is empty as at the start, but the scanner now stores one record, so the note must
    // change from kNoRecordsId to kRemovedId.
    EXPECT_TRUE(note()->isVisible());
    EXPECT_EQ(note()->getString(), text(memory_empty_note::kRemovedId));
}

}  // namespace
