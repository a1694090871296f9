/*
 * Checks when timers and per-tick updates run, mostly on a scheduler owned by the fixture, which
 * moves only when a test calls update with a time step. A timer is known by its key together with
 * its target's address, so target_ serves as an identity and its value is never used. Many tests
 * cancel or replace timers from inside callbacks, where a timer scheduled during an update has to
 * wait for a later one. The last test goes through the director's shared scheduler instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/scheduler.h"

namespace {

using engine::Scheduler;

class SchedulerTest : public ::testing::Test {
  protected:
    Scheduler scheduler_;
    int target_ = 0;
    std::vector<std::string> log_;
};

TEST_F(SchedulerTest, ZeroDelayTimerRunsOnTheNextTickNotBefore) {
    scheduler_.scheduleOnce([&](float) { log_.push_back("now"); }, &target_, 0, "k");
    EXPECT_TRUE(log_.empty());
    scheduler_.update(0.016f);
    EXPECT_EQ(log_, std::vector<std::string>{"now"});
    // A one-shot timer gives up its key once it has run.
    EXPECT_FALSE(scheduler_.isScheduled("k", &target_));
}

TEST_F(SchedulerTest, TimerScheduledFromACallbackWaitsForTheNextTick) {
    scheduler_.scheduleOnce(
        [&](float) {
            log_.push_back("first");
            // If a timer added during an update could run in that same update, a callback that
            // kept scheduling itself with no delay would never let the update end.
            scheduler_.scheduleOnce([&](float) { log_.push_back("second"); }, &target_, 0, "next");
        },
        &target_, 0, "k");
    scheduler_.update(0.016f);
    EXPECT_EQ(log_, std::vector<std::string>{"first"});
    scheduler_.update(0.016f);
    EXPECT_EQ(log_, (std::vector<std::string>{"first", "second"}));
}

// The other timer is due later in the same tick; its replacement starts
// counting from now.
TEST_F(SchedulerTest, CallbackReplacingAnotherDueTimerRunsTheReplacementNextTick) {
    // Both timers are due in the same update and run in the order they were scheduled. This
    // callback replaces "other" before its turn comes, so "replaced" never reaches the log.
    scheduler_.scheduleOnce(
        [&](float) {
            log_.push_back("first");
            scheduler_.scheduleOnce([&](float) { log_.push_back("replacement"); }, &target_, 0,
                                    "other");
        },
        &target_, 0, "first");
    scheduler_.scheduleOnce([&](float) { log_.push_back("replaced"); }, &target_, 0, "other");
    scheduler_.update(0.016f);
    EXPECT_EQ(log_, std::vector<std::string>{"first"});
    scheduler_.update(0.016f);
    EXPECT_EQ(log_, (std::vector<std::string>{"first", "replacement"}));
}

TEST_F(SchedulerTest, RepeatingTimerReplacedByAOneShotOfItsKeyRunsItNextTick) {
    scheduler_.schedule(
        [&](float) {
            log_.push_back("repeat");
            // The callback replaces the very timer it is running from. The runs still owed for the
            // rest of the 3 seconds must then be dropped, so "repeat" appears once.
            scheduler_.scheduleOnce([&](float) { log_.push_back("once"); }, &target_, 0, "r");
        },
        &target_, 1.0f, Scheduler::kRepeatForever, 0, "r");
    // A tick long enough for the repeating timer to catch up several runs.
    scheduler_.update(3.0f);
    EXPECT_EQ(log_, std::vector<std::string>{"repeat"});
    scheduler_.update(0.016f);
    EXPECT_EQ(log_, (std::vector<std::string>{"repeat", "once"}));
    // Another long update finds neither the repeating timer nor the spent one-shot under the key.
    scheduler_.update(3.0f);
    EXPECT_EQ(log_, (std::vector<std::string>{"repeat", "once"}));
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesTheTimer) {
    scheduler_.scheduleOnce([&](float) { log_.push_back("old"); }, &target_, 1.0f, "k");
    // The old timer is halfway through its delay when it is replaced. After the next 0.6 it would
    // have been due at 1.1 in all, but the new one has seen just 0.6 of its 1.0. The last 0.5
    // brings it to 1.1 and it runs.
    scheduler_.update(0.5f);
    scheduler_.scheduleOnce([&](float) { log_.push_back("new"); }, &target_, 1.0f, "k");
    scheduler_.update(0.6f);
    EXPECT_TRUE(log_.empty()) << "the replacement restarts its delay";
    scheduler_.update(0.5f);
    EXPECT_EQ(log_, std::vector<std::string>{"new"});
}

TEST_F(SchedulerTest, SameKeyOnAnotherTargetIsAnotherTimer) {
    int other = 0;
    scheduler_.scheduleOnce([&](float) { log_.push_back("a"); }, &target_, 0.1f, "k");
    scheduler_.scheduleOnce([&](float) { log_.push_back("b"); }, &other, 0.1f, "k");
    // Cancelling takes both key and target, so the timer with the same key on target_ still runs.
    scheduler_.unschedule("k", &other);
    scheduler_.update(0.2f);
    EXPECT_EQ(log_, std::vector<std::string>{"a"});
}

TEST_F(SchedulerTest, RepeatingTimerCancelledInsideItsOwnCallback) {
    int runs = 0;
    scheduler_.schedule(
        [&](float) {
            // Cancels itself during its third run; the seven updates that follow must add nothing.
            if (++runs == 3)
                scheduler_.unschedule("r", &target_);
        },
        &target_, 1.0f, Scheduler::kRepeatForever, 0, "r");
    for (int i = 0; i < 10; ++i)
        scheduler_.update(1.0f);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(scheduler_.isScheduled("r", &target_));
}

TEST_F(SchedulerTest, CallbackReplacingItsOwnKeyRunsTheReplacementLater) {
    int runs = 0;
    // A named std::function, so that the lambda can refer to itself when it schedules the next
    // run.
    std::function<void(float)> again = [&](float) {
        ++runs;
        scheduler_.scheduleOnce(again, &target_, 1.0f, "self");
    };
    scheduler_.scheduleOnce(again, &target_, 1.0f, "self");
    // The replacement starts counting after the current update, so each step of 1.0 brings one
    // run. Were it charged with the step that created it, the count would go past five.
    for (int i = 0; i < 5; ++i)
        scheduler_.update(1.0f);
    EXPECT_EQ(runs, 5);
}

TEST_F(SchedulerTest, RepeatingTimerWithACountRunsThatManyTimesAtItsInterval) {
    std::vector<double> times;
    double now = 0;
    // The count of 3 is the total number of runs: the first after the delay of 1.0, then two more
    // at 1.5 and 2.0. The loop goes on to 4.0, so a fourth run would show.
    scheduler_.schedule([&](float) { times.push_back(now); }, &target_, 0.5f, 3, 1.0f, "n");
    for (int i = 0; i < 40; ++i) {
        // Moved on before the update, so a callback records the time at the end of its step.
        now += 0.1;
        scheduler_.update(0.1f);
    }
    ASSERT_EQ(times.size(), 3u);
    // The tolerance is just over half a step of 0.1, so a run that came a whole step late would
    // fail.
    EXPECT_NEAR(times[0], 1.0, 0.051);
    EXPECT_NEAR(times[1], 1.5, 0.051);
    EXPECT_NEAR(times[2], 2.0, 0.051);
}

TEST_F(SchedulerTest, LongTickCatchesUpARepeatingTimer) {
    int runs = 0;
    scheduler_.schedule([&](float) { ++runs; }, &target_, 1.0f, Scheduler::kRepeatForever, 1.0f,
                        "r");
    // Runs are owed at 1, 2 and 3 seconds, all within this one update; the remaining 0.5 is short
    // of a fourth.
    scheduler_.update(3.5f);
    EXPECT_EQ(runs, 3);
}

TEST_F(SchedulerTest, CancelAllOfATargetLeavesOthers) {
    int other = 0;
    int updates = 0;
    scheduler_.scheduleOnce([&](float) { log_.push_back("a1"); }, &target_, 0, "1");
    scheduler_.scheduleOnce([&](float) { log_.push_back("a2"); }, &target_, 0, "2");
    scheduler_.scheduleOnce([&](float) { log_.push_back("b"); }, &other, 0, "1");
    scheduler_.scheduleUpdate(&target_, [&](float) { ++updates; });
    // Takes the update callback along with both timers. The other target's timer has the key "1"
    // too and stays.
    scheduler_.unscheduleAllForTarget(&target_);
    scheduler_.update(0.1f);
    EXPECT_EQ(log_, std::vector<std::string>{"b"});
    EXPECT_EQ(updates, 0);
}

TEST_F(SchedulerTest, UpdateMayUnscheduleItselfAndOthers) {
    int other = 0;
    int a = 0;
    int b = 0;
    // The first callback removes itself and the one behind it while the scheduler is going through
    // its updates. The second must be skipped in that same pass, so b stays 0.
    scheduler_.scheduleUpdate(&target_, [&](float) {
        ++a;
        scheduler_.unscheduleUpdate(&target_);
        scheduler_.unscheduleUpdate(&other);
    });
    scheduler_.scheduleUpdate(&other, [&](float) { ++b; });
    scheduler_.update(0.1f);
    scheduler_.update(0.1f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(scheduler_.isUpdateScheduled(&other));
}

TEST(DirectorTickTest, TenSecondTimeOutFiresThroughTicks) {
    auto* director = engine::Director::getInstance();
    int target = 0;
    bool fired = false;
    director->getScheduler()->scheduleOnce([&](float) { fired = true; }, &target, 10.0f,
                                           "RequestTimeOut");
    // Advancing to 9.9 and then to 10.1 leaves 0.1 on both sides of the due time, so rounding
    // summed over the ticks does not decide the result.
    director->advance(9.9f);
    EXPECT_FALSE(fired);
    director->advance(0.2f);
    EXPECT_TRUE(fired);
}

}  // namespace
