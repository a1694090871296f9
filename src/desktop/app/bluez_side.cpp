#include "desktop/app/bluez_side.h"

#include <cstdio>
#include <limits>

#include "desktop/bluez/bluez_phone.h"
#include "engine/director.h"
#include "sim/event_queue.h"
#include "sim/simulated_gps.h"

namespace desktop {

namespace {

constexpr float kPositionEvery = 5.0f;
const sim::SimulatedGps::Position kPosition{52.2189, 6.8956, 5.0};

}  // namespace

BluezSide::BluezSide(Settings settings) {
    bluez::BluezPhone::Settings phone;
    phone.client.busAddress = settings.radio.busAddress;
    phone.client.adapter = settings.radio.adapter;
    phone.client.namePrefix = settings.radio.namePrefix;
    phone.tell = settings.warn ? settings.warn : [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
    if (!bluez::chooseGattUuids(phone.client, settings.radio.gattService, settings.radio.gattWrite,
                                settings.radio.gattNotify))
        phone.tell(
            "Bluetooth: the GATT UUIDs given are used now but could not be stored for "
            "the next start");
    phone.wake = settings.wake;
    phone_ = std::make_unique<bluez::BluezPhone>(phone);
    events_ = std::make_unique<sim::EventQueue>();
    gps_ = std::make_unique<sim::SimulatedGps>(*events_, kPosition);
}

BluezSide::~BluezSide() {
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    gps_.reset();
    events_.reset();
    phone_.reset();
}

void BluezSide::start() {
    // Events go to the app on its frames; a loop that sleeps while idle is
    // woken (the wake callback) and finds a frame due at once.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->scheduleUpdate(this, [this](float) { phone_->deliver(); });
    scheduler->setUpdateDueIn(this, [this] {
        return phone_->inbox().hasPending() ? 0.0 : std::numeric_limits<double>::infinity();
    });
    phone_->start();
    gps_->start(kPositionEvery);
}

void BluezSide::frame(float dt, bool appLoopRuns) {
    // With the app's loop stopped the scheduler does not run: what the radio
    // reports still reaches the link manager, which holds the frames.
    if (!appLoopRuns) {
        phone_->deliver();
        events_->advance(dt);
    }
}

}  // namespace desktop
