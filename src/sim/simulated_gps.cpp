/*
 * Reports a wandering position to the app by a chain of queued events, in which each run moves the
 * position, calls the native and posts the next. Stopping or restarting changes chain_, so an
 * event queued earlier finds its number outdated and ends.
 */
#include "sim/simulated_gps.h"

#include "engine/java/inprocess_host.h"
#include "link/java_bindings.h"

namespace sim {

SimulatedGps::SimulatedGps(EventQueue& events, Position start, std::uint32_t seed)
    : events_(events), position_(start), random_(seed) {
    // The native must be in the bridge's table before the first report.
    registerLinkJavaBindings();
}

// Queued events test this flag before they touch any member, so those that outlive the object do
// nothing.
SimulatedGps::~SimulatedGps() {
    *alive_ = false;
}

void SimulatedGps::start(float intervalSeconds) {
    // An interval of zero or less becomes one second.
    interval_ = intervalSeconds > 0 ? intervalSeconds : 1.0f;
    running_ = true;
    ++chain_;
    const unsigned chain = chain_;
    std::weak_ptr<bool> alive = alive_;
    // The first report gives the starting position unmoved; steps begin with the second.
    events_.post(0, [this, alive, chain] {
        const auto living = alive.lock();
        if (!living || !*living || !running_ || chain != chain_)
            return;
        report();
        scheduleNext();
    });
}

void SimulatedGps::stop() {
    running_ = false;
    ++chain_;
}

void SimulatedGps::scheduleNext() {
    const unsigned chain = chain_;
    std::weak_ptr<bool> alive = alive_;
    events_.post(interval_, [this, alive, chain] {
        const auto living = alive.lock();
        if (!living || !*living || !running_ || chain != chain_)
            return;
        // Latitude and longitude step independently, up to kLargestStep either way.
        std::uniform_real_distribution<double> step(-kLargestStep, kLargestStep);
        position_.latitude += step(random_);
        position_.longitude += step(random_);
        std::uniform_real_distribution<double> accuracy(3.0, 12.0);
        position_.accuracy = accuracy(random_);
        report();
        scheduleNext();
    });
}

void SimulatedGps::report() {
    ++reports_;
    engine::java::inprocess::callNative(
        link_java::kMyGPS, "getGPS", {position_.latitude, position_.longitude, position_.accuracy});
}

}  // namespace sim
