/*
 * Builds a simulated radio with its scanners and a position source, and carries out the session
 * keys on one scanner. The key methods begin with target(), which also moves picked_ to a
 * connected scanner, so the choice outlasts the link. capacities_ ties two presses of the memory
 * key together: the first saves what the second gives back.
 */
#include "desktop/app/simulated_phone.h"

#include "sim/default_scanners.h"

namespace desktop {

namespace {

constexpr float kPositionEvery = 5.0f;

}  // namespace

SimulatedPhone::SimulatedPhone(const Settings& settings)
    : radio_(std::make_unique<sim::SimulatedRadio>()) {
    // Radio reports take a little time, as on a phone.
    radio_->setLinkDelay(0.3f);
    for (const sim::ScannerState& state :
         sim::defaultScanners(settings.scanners, settings.clockSeconds)) {
        sim::SimulatedScanner& scanner = radio_->addScanner(state);
        scanner.setLinkDelay(0.05f);
        scanner.setAutoRead(settings.readEveryMin, settings.readEveryMax);
    }
    gps_ = std::make_unique<sim::SimulatedGps>(radio_->events(), settings.position);
    gps_->start(kPositionEvery);
}

SimulatedPhone::~SimulatedPhone() {
    // The position source was built on the radio's events, so it goes first, while the radio still
    // exists.
    gps_.reset();
    radio_.reset();
}

sim::SimulatedScanner* SimulatedPhone::target() {
    const auto& scanners = radio_->scanners();
    if (scanners.empty())
        return nullptr;
    // The connected scanner stays the target after its link goes, so a
    // second press of the power key switches the same scanner on again.
    for (std::size_t i = 0; i < scanners.size(); ++i) {
        // There is no early exit, so with several scanners connected the last in the list wins.
        if (scanners[i]->isConnected())
            picked_ = i;
    }
    // The remainder keeps the index inside the list; the empty list has already returned, so it
    // never divides by zero.
    return scanners[picked_ % scanners.size()].get();
}

void SimulatedPhone::pickNextScanner() {
    const auto& scanners = radio_->scanners();
    if (scanners.empty())
        return;
    // From the present target, so the key always moves on by one.
    for (std::size_t i = 0; i < scanners.size(); ++i) {
        if (scanners[i].get() == target()) {
            // Wraps around: with three scanners, index 2 is followed by 0. While a scanner is
            // connected the pick does not last, because the next target() call sets picked_ back
            // to that one.
            picked_ = (i + 1) % scanners.size();
            return;
        }
    }
}

std::string SimulatedPhone::describeTarget() {
    sim::SimulatedScanner* scanner = target();
    if (scanner == nullptr)
        return "no scanners";
    const char* state = !scanner->isPoweredOn()  ? "switched off"
                        : scanner->isConnected() ? "connected"
                                                 : "not connected";
    return scanner->name() + " (" + state + ")";
}

std::string SimulatedPhone::readTagNow() {
    sim::SimulatedScanner* scanner = target();
    if (scanner == nullptr)
        return "no scanner to read with";
    if (!scanner->isPoweredOn())
        return scanner->name() + " is switched off";
    // The read happens with or without a link; only the message differs.
    scanner->readNow();
    return scanner->name() + " read a tag" +
           (scanner->isConnected() ? "" : " (not connected: stored only)");
}

std::string SimulatedPhone::lowBattery() {
    sim::SimulatedScanner* scanner = target();
    if (scanner == nullptr)
        return "no scanner";
    scanner->runBatteryLow(kLowBatteryLevel);
    return scanner->name() + ": battery at " + std::to_string(kLowBatteryLevel) + " %";
}

std::string SimulatedPhone::memoryFull() {
    sim::SimulatedScanner* scanner = target();
    if (scanner == nullptr)
        return "no scanner";
    sim::ScannerState& state = scanner->state();
    // First press: there is still room, so the present capacity is saved under the scanner's uuid
    // before runMemoryFull.
    if (state.memory.size() < state.memoryCapacity) {
        capacities_[scanner->uuid()] = state.memoryCapacity;
        scanner->runMemoryFull();
        return scanner->name() + ": memory full at " + std::to_string(state.memory.size()) +
               " records";
    }
    // Pressed again: the scanner has room again (as after erasing elsewhere).
    const auto saved = capacities_.find(scanner->uuid());
    // The saved capacity counts only if it leaves room. With 3000 saved and 120 records, the
    // capacity is 3000 again and 2880 more fit; with nothing saved and 3000 records, it becomes
    // 4000.
    state.memoryCapacity = saved != capacities_.end() && saved->second > state.memory.size()
                               ? saved->second
                               : state.memory.size() + kRoomAgain;
    return scanner->name() + ": room for " +
           std::to_string(state.memoryCapacity - state.memory.size()) + " more records";
}

std::string SimulatedPhone::dropLink() {
    sim::SimulatedScanner* scanner = target();
    // A scanner that is only picked is not enough here: without a link there is nothing to drop.
    if (scanner == nullptr || !scanner->isConnected())
        return "no scanner is connected";
    scanner->dropLink();
    return scanner->name() + " dropped the link";
}

std::string SimulatedPhone::togglePower() {
    sim::SimulatedScanner* scanner = target();
    if (scanner == nullptr)
        return "no scanner";
    if (scanner->isPoweredOn()) {
        scanner->powerOff();
        return scanner->name() + " switched off";
    }
    scanner->powerOn();
    return scanner->name() + " switched on";
}

}  // namespace desktop
