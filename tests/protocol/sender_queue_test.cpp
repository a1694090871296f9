/*
 * Checks in which order BLESender's two queues send requests, complete them and give up on them.
 * Requests go in through the public builders, replies come back through the response handler, and
 * time is moved by hand through the engine's director. In the active queue the head is the request
 * on the air. A reply with its code completes it with true, the ten-second time-out or a refused
 * send with false, and then the next one follows. The fake's sent list and the fixture's outcomes
 * list record what happened.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "protocol/ble_sender.h"
#include "support/fake_bluetooth.h"

namespace {

using protocol_test::bytesOf;
using protocol_test::deliver;
using protocol_test::FakeBluetooth;
using protocol_test::replyFrame;

constexpr const char* kUuid = "queue-scanner";

class SenderQueues : public ::testing::Test {
  protected:
    // Sender and receiver are singletons, so callbacks set by an earlier test would still be in
    // place.
    void SetUp() override {
        protocol_test::clearReceiverCallbacks();
        sender->reset();
        sender->setSendFailedBack({});
    }
    // Running SetUp again drops callbacks that point into this fixture or at a test's locals, such
    // as the failures counter, before the fixture is destroyed.
    void TearDown() override { SetUp(); }

    static engine::Scheduler* scheduler() {
        return engine::Director::getInstance()->getScheduler();
    }
    // The tests stop a little before or after the ten-second limit, at 9.8 or 10.2 for example,
    // and not on it.
    static void advance(float seconds) { engine::Director::getInstance()->advance(seconds, 0.1f); }

    // Command codes of the frames sent so far.
    std::vector<int> sentCodes() const {
        // bytesOf turns ":0101FFFE#" back into 3A 01 01 FF FE 23, so index 2 is the code. Refused
        // frames are listed too, because the fake records a frame before it answers.
        std::vector<int> codes;
        for (const auto& s : java.sent)
            codes.push_back(bytesOf(s.text)[2]);
        return codes;
    }
    // A reply with one data byte for `code`, through the response handler.
    static void reply(unsigned char code) { deliver(kUuid, replyFrame(code, {0})); }
    // The data is the first record number, high byte first, and a count of zero with no records
    // behind it: 9 gives 00 09 00. The queue tests look at completion, not at tags.
    static void replyBlock(int first) {
        deliver(kUuid, replyFrame(0x41, {static_cast<unsigned char>(first >> 8),
                                         static_cast<unsigned char>(first), 0}));
    }

    FakeBluetooth java;
    BLESender* sender = BLESender::getInstance();
    std::vector<std::string> outcomes;
    // Logs a completion as label and sign, "battery+" for true and "battery-" for false. One
    // shared list shows order, result and repeated calls together.
    BLESender::ResultBack record(const std::string& label) {
        return [this, label](bool ok) { outcomes.push_back(label + (ok ? "+" : "-")); };
    }
};

TEST_F(SenderQueues, GetRequestsGoOutOneAfterAnotherInOrder) {
    BLESender* s = sender;
    // The order matters: the builder at index i sends code i + 1, and the loops below rely on it.
    const std::function<void(BLESender::ResultBack)> builders[] = {
        [s](auto cb) { s->sendGetBatteryLevel(kUuid, cb); },
        [s](auto cb) { s->sendGetBTStatus(kUuid, cb); },
        [s](auto cb) { s->sendGetBTAddress(kUuid, cb); },
        [s](auto cb) { s->sendGetBTPinCode(kUuid, cb); },
        [s](auto cb) { s->sendGetLastTagNumber(kUuid, cb); },
        [s](auto cb) { s->sendGetWriteEnable(kUuid, cb); },
        [s](auto cb) { s->sendGetDateAndTime(kUuid, cb); },
        [s](auto cb) { s->sendGetFirmwareVersion(kUuid, cb); },
        [s](auto cb) { s->sendGetHardwareVersion(kUuid, cb); },
        [s](auto cb) { s->sendGetSoundStatus(kUuid, cb); },
        [s](auto cb) { s->sendGetAutoOffTimer(kUuid, cb); },
        [s](auto cb) { s->sendGetDeviceName(kUuid, cb); },
        [s](auto cb) { s->sendGetTemperatureDiaplayUnit(kUuid, cb); },
    };
    for (int i = 0; i < 13; ++i)
        builders[i](record(std::to_string(i + 1)));
    EXPECT_EQ(sentCodes(), std::vector<int>{1});
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Foreground);

    std::vector<int> expectedCodes{1};
    std::vector<std::string> expectedOutcomes;
    // At code 3, for example, a reply with code 4 must change nothing although request 4 is next
    // in line; the reply with 3 then completes the head and sends 4. Code 13 has no successor, so
    // 1 serves as the wrong code.
    for (int code = 1; code <= 13; ++code) {
        // A reply to another code completes nothing.
        reply(static_cast<unsigned char>(code == 13 ? 1 : code + 1));
        EXPECT_EQ(sentCodes(), expectedCodes);
        reply(static_cast<unsigned char>(code));
        expectedOutcomes.push_back(std::to_string(code) + "+");
        if (code < 13)
            expectedCodes.push_back(code + 1);
        EXPECT_EQ(sentCodes(), expectedCodes);
    }
    EXPECT_EQ(outcomes, expectedOutcomes);
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
    // With nothing left to wait for, the last reply must have cancelled the time-out as well.
    EXPECT_FALSE(scheduler()->isScheduled(BLESender::kTimeOutKey, sender));
}

TEST_F(SenderQueues, DownloadWaitsForTheForegroundQueueThenTakesOver) {
    sender->sendGetBatteryLevel(kUuid, record("battery"));
    sender->sendGetSoundStatus(kUuid, record("sound"));
    sender->sendGetEightTagData(kUuid, 1, record("block1"));
    EXPECT_EQ(sentCodes(), std::vector<int>{0x01});
    // The block request is stored but not sent, because the foreground queue still has two
    // requests to finish.
    EXPECT_EQ(sender->getBackgroundQueue().requests.size(), 1u);

    reply(0x01);
    EXPECT_EQ(sentCodes(), (std::vector<int>{0x01, 0x0A}));
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Foreground);
    reply(0x0A);
    EXPECT_EQ(sentCodes(), (std::vector<int>{0x01, 0x0A, 0x41}));
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Background);

    // While the download runs, ordinary requests queue behind it.
    sender->sendGetBTStatus(kUuid, record("status"));
    sender->sendGetEightTagData(kUuid, 9, record("block9"));
    EXPECT_TRUE(sender->getForegroundQueue().requests.empty());
    // The three are block 1, which stays at the head while it is on the air, then status, then
    // block 9. Since the status request joined this queue, it goes out before block 9.
    EXPECT_EQ(sender->getBackgroundQueue().requests.size(), 3u);
    EXPECT_EQ(sentCodes().size(), 3u);

    replyBlock(1);
    replyBlock(1);  // answers nothing: the head is now the status request
    reply(0x02);
    replyBlock(9);
    EXPECT_EQ(sentCodes(), (std::vector<int>{0x01, 0x0A, 0x41, 0x02, 0x41}));
    EXPECT_EQ(outcomes,
              (std::vector<std::string>{"battery+", "sound+", "block1+", "status+", "block9+"}));
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
}

TEST_F(SenderQueues, DownloadWithIdleForegroundGoesOutAtOnce) {
    sender->sendGetEightTagData(kUuid, 1, record("block"));
    EXPECT_EQ(sentCodes(), std::vector<int>{0x41});
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Background);
}

TEST_F(SenderQueues, TimeOutAfterTenSecondsSendsTheNext) {
    sender->sendGetBatteryLevel(kUuid, record("battery"));
    sender->sendGetSoundStatus(kUuid, record("sound"));
    advance(9.8f);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(sentCodes().size(), 1u);
    // 9.8 + 0.4 = 10.2 seconds, just past the limit: battery fails and sound is sent in the same
    // step.
    advance(0.4f);
    EXPECT_EQ(outcomes, std::vector<std::string>{"battery-"});
    EXPECT_EQ(sentCodes(), (std::vector<int>{0x01, 0x0A}));

    // The hand-over restarted the time-out for the sound request.
    advance(9.0f);
    // 19.2 seconds have passed in total, but the sound request has been out for only a little over
    // nine.
    EXPECT_EQ(outcomes.size(), 1u);
    reply(0x0A);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"battery-", "sound+"}));
    // The reply emptied the queue and ended the time-out, so twenty more seconds add no outcome.
    advance(20.0f);
    EXPECT_EQ(outcomes.size(), 2u);
}

// A long download: every reply hands over to the next request, which gets
// its own ten seconds however long the ones before it took.
TEST_F(SenderQueues, ReplyHandingOverRestartsTheTimeOut) {
    sender->sendGetBatteryLevel(kUuid, record("battery"));
    sender->sendGetSoundStatus(kUuid, record("sound"));
    advance(9.0f);
    reply(0x01);
    EXPECT_EQ(outcomes, std::vector<std::string>{"battery+"});
    EXPECT_EQ(sentCodes(), (std::vector<int>{0x01, 0x0A}));
    // This is eleven seconds after the battery request went out. If the reply at 9.0 had not
    // restarted the time-out, the sound request would have failed by now.
    advance(2.0f);
    EXPECT_EQ(outcomes, std::vector<std::string>{"battery+"});
    // 2.0 + 7.8 = 9.8 seconds since the hand-over; the next 0.4 goes past ten.
    advance(7.8f);
    EXPECT_EQ(outcomes, std::vector<std::string>{"battery+"});
    advance(0.4f);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"battery+", "sound-"}));
}

TEST_F(SenderQueues, LateReplyCompletesNothingWhenTheHeadHasAnotherCode) {
    sender->sendGetBatteryLevel(kUuid, record("battery"));
    sender->sendGetSoundStatus(kUuid, record("sound"));
    advance(10.5f);
    // The battery request has already failed and sound is the head, so code 0x01 no longer fits
    // anything on the air.
    reply(0x01);
    EXPECT_EQ(outcomes, std::vector<std::string>{"battery-"});
    EXPECT_EQ(sender->getForegroundQueue().requests.size(), 1u);
}

TEST_F(SenderQueues, OneRequestOnTheAirPerQueue) {
    sender->sendGetBatteryLevel(kUuid, record("battery"));
    sender->sendGetSoundStatus(kUuid, record("sound"));
    reply(0x01);  // hands the sound request over
    sender->sendGetBTStatus(kUuid, record("status"));
    EXPECT_EQ(sentCodes(), (std::vector<int>{0x01, 0x0A}));
    // The hand-over must leave the queue marked busy. If it looked idle, the status request would
    // go out while sound is still unanswered.
    EXPECT_FALSE(sender->getForegroundQueue().isIdle);

    // The time-out still watches the request on the air.
    advance(10.5f);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"battery+", "sound-"}));
    EXPECT_EQ(sentCodes(), (std::vector<int>{0x01, 0x0A, 0x02}));
}

TEST_F(SenderQueues, RequestSentFromACompletionCallbackGoesOutOnce) {
    // The callback adds a request while battery is still being completed. Both its own send and
    // the hand-over could put that request on the air, and the expected list allows it only once.
    sender->sendGetBatteryLevel(kUuid, [&](bool) { sender->sendGetSoundStatus(kUuid, {}); });
    reply(0x01);
    EXPECT_EQ(sentCodes(), (std::vector<int>{0x01, 0x0A}));
    reply(0x0A);
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
}

TEST_F(SenderQueues, RefusedFramesFailEveryQueuedRequest) {
    int failures = 0;
    sender->setSendFailedBack([&] { ++failures; });
    sender->sendGetBatteryLevel(kUuid, record("battery"));
    sender->sendGetSoundStatus(kUuid, record("sound"));
    // The battery frame was accepted before this point. Its reply completes it with true, and the
    // hand-over to sound is the first send to be refused.
    java.accept = false;
    reply(0x01);
    // The sound request was refused; then nothing is left.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"battery+", "sound-"}));
    EXPECT_EQ(failures, 1);

    // The queue is idle again, so this request is tried at once, refused, and reported to both
    // callbacks before the builder returns.
    sender->sendGetBTStatus(kUuid, record("status"));
    EXPECT_EQ(outcomes.back(), "status-");
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
    // A refused send must not leave the queue busy, or later requests would wait for a reply to a
    // frame that never went out.
    EXPECT_TRUE(sender->getForegroundQueue().isIdle);
}

TEST_F(SenderQueues, ResetDropsRequestsSilentlyAndTheNextGoesOutAtOnce) {
    sender->sendGetBatteryLevel(kUuid, record("battery"));
    sender->sendGetSoundStatus(kUuid, record("sound"));
    sender->sendGetEightTagData(kUuid, 1, record("block"));
    // Battery is on the air and the other two are waiting. All three vanish without a callback,
    // which is why the final list holds only "status+".
    sender->resetQueues();
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
    EXPECT_TRUE(sender->getForegroundQueue().requests.empty());
    EXPECT_TRUE(sender->getBackgroundQueue().requests.empty());

    sender->sendGetBTStatus(kUuid, record("status"));
    EXPECT_EQ(sentCodes(), (std::vector<int>{0x01, 0x02}));
    reply(0x02);
    // The old time-out was replaced by the status request's, now cancelled.
    advance(11.0f);
    EXPECT_EQ(outcomes, std::vector<std::string>{"status+"});
}

TEST_F(SenderQueues, TimeOutOnEmptyQueuesAfterResetDoesNothing) {
    sender->sendGetBatteryLevel(kUuid, record("battery"));
    sender->resetQueues();
    // Makes sure the case is real: resetQueues leaves the time-out running, so it does fire below
    // and finds both queues empty.
    EXPECT_TRUE(scheduler()->isScheduled(BLESender::kTimeOutKey, sender));
    advance(10.5f);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(sender->getQueueMode(), BLESender::QueueMode::Idle);
}

}  // namespace
