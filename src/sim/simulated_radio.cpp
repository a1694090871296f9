/*
 * Stands in for the phone's Bluetooth side: the app's Java calls arrive at the methods defined on
 * host_, and results go back through natives. Calls from the app change state or post an event,
 * and the event checks the state again when it runs, since a scan may have stopped or a scanner
 * switched off meanwhile. Requests pass through sendData into the addressed scanner, whose replies
 * return piece by piece through the callbacks given in addScanner. The radio owns the scanners and
 * the event queue they share, so their lifetimes end together.
 */
#include "sim/simulated_radio.h"

#include <algorithm>

#include "engine/java/inprocess_host.h"
#include "engine/java/java_bridge.h"
#include "link/java_bindings.h"

namespace sim {

namespace java = engine::java;
namespace inprocess = engine::java::inprocess;

namespace {

constexpr const char* kMyBluetooth = "MyBluetooth";
constexpr const char* kMyGPS = "MyGPS";
constexpr const char* kStringArg = "(Ljava/lang/String;)V";

}  // namespace

SimulatedRadio::SimulatedRadio() : host_(std::make_shared<inprocess::HostObject>()) {
    // The natives must be in the bridge's table before the first report.
    registerLinkJavaBindings();

    auto none = [](auto&&) { return java::Value{}; };
    // These closures capture `this`, so they may be called only while the radio exists.
    host_->define("startScan", "()V", [this, none](const auto& args) {
        startScan();
        return none(args);
    });
    host_->define("stopScan", "()V", [this, none](const auto& args) {
        stopScan();
        return none(args);
    });
    host_->define("ConnectBLE", kStringArg, [this, none](const auto& args) {
        connect(java::asString(args.at(0)));
        return none(args);
    });
    host_->define("disConnectBLE", kStringArg, [this, none](const auto& args) {
        disconnect(java::asString(args.at(0)));
        return none(args);
    });
    host_->define("sendData", "([BILjava/lang/String;)Z", [this](const auto& args) {
        return java::Value{sendData(java::asBytes(args.at(0)), java::asInt(args.at(1)),
                                    java::asString(args.at(2)))};
    });
    // The closure kept by the host class holds the object weakly and so does not prolong its life;
    // once the object is gone, getMyBluetooth returns an empty Value.
    std::weak_ptr<inprocess::HostObject> host = host_;
    inprocess::hostClass(kMyBluetooth)
        .staticMethod("getMyBluetooth", "()Ljava/lang/Object;", [host](const auto&) {
            if (auto object = host.lock())
                return java::Value{java::ObjectRef(object)};
            return java::Value{};
        });
}

SimulatedRadio::~SimulatedRadio() {
    *alive_ = false;
    inprocess::removeHostClass(kMyBluetooth);
    // events_ is declared before scanners_ and therefore destroyed after them. Emptying it here
    // drops events that hold raw scanner pointers while those scanners still exist.
    events_.clear();
}

SimulatedScanner& SimulatedRadio::addScanner(ScannerState state) {
    auto scanner = std::make_unique<SimulatedScanner>(events_, std::move(state));
    // The raw pointer stays valid as scanners_ grows, because the vector moves the unique_ptr and
    // not the scanner.
    SimulatedScanner* raw = scanner.get();
    // The callbacks are, in order, for a piece of text, a lost link and a scanner that begins
    // advertising. Pieces go straight to the native, since the scanner sends them from a queued
    // event already.
    raw->attach({
        [raw](const std::string& piece) {
            inprocess::callNative(
                kMyBluetooth, "readDataCallBack",
                {raw->name(), raw->uuid(), java::Bytes(piece.begin(), piece.end())});
        },
        [this, raw] { reportConnection(*raw, false); },
        [this, raw] {
            if (scanning_)
                advertise(*raw);
        },
    });
    scanners_.push_back(std::move(scanner));
    // A scanner added during a scan is announced at once, as startScan has already gone through
    // the list.
    if (scanning_)
        advertise(*raw);
    return *raw;
}

SimulatedScanner* SimulatedRadio::scanner(const std::string& uuid) {
    auto found = std::find_if(scanners_.begin(), scanners_.end(),
                              [&](const auto& s) { return s->uuid() == uuid; });
    return found == scanners_.end() ? nullptr : found->get();
}

// Reaches the scanners present now; one added later keeps its own delay until this is called
// again.
void SimulatedRadio::setAllLinkDelays(float seconds) {
    linkDelay_ = seconds;
    for (auto& scanner : scanners_)
        scanner->setLinkDelay(seconds);
}

// Wraps an event so that it runs only while the radio is alive. The link state is not tested here,
// so reports of a lost link still get through.
void SimulatedRadio::postReport(float delay, std::function<void()> event) {
    std::weak_ptr<bool> alive = alive_;
    events_.post(delay, [alive, event = std::move(event)] {
        const auto living = alive.lock();
        if (living && *living)
            event();
    });
}

// Posts a single scan result. Calling startScan again posts another for each scanner, even when a
// scan is already running.
void SimulatedRadio::advertise(SimulatedScanner& scanner) {
    SimulatedScanner* raw = &scanner;
    postReport(linkDelay_, [this, raw] {
        // Connected scanners stop advertising; so do scanners switched off.
        if (!scanning_ || !phoneBluetooth_ || !raw->isPoweredOn() || raw->isConnected())
            return;
        inprocess::callNative(kMyBluetooth, "readScanState",
                              {raw->name(), raw->uuid(), raw->state().scanValue});
    });
}

void SimulatedRadio::startScan() {
    ++startScanCalls_;
    scanning_ = true;
    for (auto& scanner : scanners_)
        advertise(*scanner);
}

void SimulatedRadio::stopScan() {
    scanning_ = false;
}

void SimulatedRadio::connect(const std::string& uuid) {
    ++connectCalls_;
    SimulatedScanner* target = scanner(uuid);
    if (target == nullptr || !phoneBluetooth_)
        return;  // an absent scanner never answers
    // Power and Bluetooth are tested when the event runs, so a scanner switched off during the
    // link delay does not connect.
    postReport(linkDelay_, [this, target] {
        if (!target->isPoweredOn() || !phoneBluetooth_)
            return;
        // The link must be up before the app is told, because the app may send from inside that
        // native and receiveText turns data away while unconnected.
        target->setConnected(true);
        inprocess::callNative(kMyBluetooth, "readConnState",
                              {target->name(), target->uuid(), true});
    });
}

void SimulatedRadio::disconnect(const std::string& uuid) {
    SimulatedScanner* target = scanner(uuid);
    if (target == nullptr || !target->isConnected())
        return;
    // The link goes down at once and only the report waits, so replies still queued for it are
    // dropped by the scanner.
    target->setConnected(false);
    reportConnection(*target, false);
}

// The state is passed in and not read when the event runs, so the app hears of this change even if
// the link has changed again since.
void SimulatedRadio::reportConnection(SimulatedScanner& scanner, bool connected) {
    SimulatedScanner* raw = &scanner;
    postReport(linkDelay_, [raw, connected] {
        inprocess::callNative(kMyBluetooth, "readConnState", {raw->name(), raw->uuid(), connected});
    });
}

bool SimulatedRadio::sendData(const std::vector<unsigned char>& bytes, int len,
                              const std::string& uuid) {
    SimulatedScanner* target = scanner(uuid);
    if (target == nullptr || !phoneBluetooth_)
        return false;
    // A negative length becomes 0 and one beyond the array is cut to its size, so the scanner
    // never reads past the bytes given.
    const int n = std::clamp(len, 0, static_cast<int>(bytes.size()));
    return target->receiveText(bytes.data(), n);
}

void SimulatedRadio::setPhoneBluetooth(bool on) {
    if (phoneBluetooth_ == on)
        return;
    // The flag is set before the natives run, so a connect or send made from inside them already
    // sees the new state. Both natives are called directly here, without the link delay.
    phoneBluetooth_ = on;
    inprocess::callNative(kMyBluetooth, "readBTONState", {on});
    // Switching on restores no links and repeats no scan results; the app has to ask for them
    // again.
    if (on)
        return;
    for (auto& scanner : scanners_) {
        if (!scanner->isConnected())
            continue;
        scanner->setConnected(false);
        inprocess::callNative(kMyBluetooth, "readConnState",
                              {scanner->name(), scanner->uuid(), false});
    }
}

void SimulatedRadio::reportPosition(double latitude, double longitude, double third) {
    inprocess::callNative(kMyGPS, "getGPS", {latitude, longitude, third});
}

}  // namespace sim
