#include <gtest/gtest.h>

#include "app/main_scene.h"
#include "engine/widgets/button.h"
#include "fault_matrix/support/app_session.h"

namespace {

using fault_matrix::AppSession;

class Launch : public AppSession {};

// The harness itself: the app starts on the log tab, nothing waits, and the
// tab bar answers clicks found by name.
TEST_F(Launch, StartsOnTheLogTabAndAnswersTabClicks) {
    ASSERT_NE(mainScene()->getSelectedTab(), nullptr);
    EXPECT_EQ(mainScene()->getSelectedTab()->getName(), "Btn_LOG");
    EXPECT_TRUE(shownDialogs().empty());
    EXPECT_FALSE(busyIndicatorShown());
    for (const char* tab : {"Btn_Reader", "Btn_Memory", "Btn_Settings", "Btn_LOG"}) {
        EXPECT_TRUE(clickTab(tab)) << tab;
        run(kFrame);
        EXPECT_EQ(mainScene()->getSelectedTab()->getName(), tab);
    }
}

}  // namespace
