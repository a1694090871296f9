/*
 * Builds the world each simulation test runs in and takes it down again. SetUp() points the
 * settings at a new temp directory, creates the radio, resets the link objects and hooks callbacks
 * that write into the fixture's lists. Tests then act through scan() and connect(), and run()
 * advances the virtual clock so that the results arrive. The handler, receiver and sender are
 * shared instances that outlive a test, so TearDown() has to undo what was set on them.
 */
#include "sim/support/sim_session.h"

#include <unistd.h>

#include <algorithm>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/public_ref.h"
#include "link/zet_bluetooth.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"

namespace sim_test {

void SimSession::SetUp() {
    // mkdtemp() writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vantrel-sim-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    engine::FileUtils::getInstance()->setWritablePath(dir.string() + "/");
    engine::SettingsStore::resetInstance();
    PublicRef::reset();

    radio = std::make_unique<sim::SimulatedRadio>();
    receiver = BLEReceiver::getInstance();
    handler = BLEHandler::getInstance();
    handler->reset();
    ZetBlueTooth::getInstance()->reset();
    BLESender::getInstance()->reset();
    handler->setDeviceFoundBack([this](BLEInfo info) { foundUuids.push_back(info.uuid); });
    handler->setConnectStateBack([this](std::string, std::string uuid, bool connected) {
        connectReports.push_back(uuid + (connected ? "|1" : "|0"));
    });
    receiver->setTagDatBack([this](std::string uuid, TagData tag) {
        live.push_back({now(), uuid, tag});
    });
    receiver->setBatteryLevelBack([this](std::string uuid, int level, bool warning) {
        // Ordinary level reports are left out; only those flagged as a warning are recorded.
        if (warning)
            warnings.push_back("battery " + uuid + " " + std::to_string(level));
    });
    receiver->setMemoryFullBack([this](std::string uuid, double count) {
        warnings.push_back("full " + uuid + " " + std::to_string(static_cast<int>(count)));
    });
}

void SimSession::TearDown() {
    // Disconnects while the radio still exists, and the short run below lets the disconnection
    // play out before anything is removed.
    const std::string connected = handler->getConnectedUUID();
    if (!connected.empty())
        handler->disconnectDevice(connected);
    run(0.1f);
    // The callbacks capture this fixture, so they must be gone before it is destroyed.
    handler->setDeviceFoundBack({});
    handler->setConnectStateBack({});
    receiver->setTagDatBack({});
    receiver->setBatteryLevelBack({});
    receiver->setMemoryFullBack({});
    BLESender::getInstance()->reset();
    radio.reset();
    handler->reset();
    engine::SettingsStore::resetInstance();
    std::filesystem::remove_all(dir);
}

void SimSession::run(float seconds) {
    // Time moves in frames of 1/30 s, so 0.2 s is about six frames.
    engine::Director::getInstance()->advance(seconds, 1.0f / 30.0f);
}

double SimSession::now() {
    return engine::Director::getInstance()->getTotalTime();
}

void SimSession::scan() {
    ZetBlueTooth* bridge = ZetBlueTooth::getInstance();
    bridge->stopScan();
    // Both lists of known devices are emptied so that the scan starts afresh. foundUuids is kept,
    // so found() answers for the whole test, not just the latest scan.
    bridge->scannedDevices.clear();
    handler->cleanScanDevices();
    bridge->doStartScan();
    run(0.2f);
}

void SimSession::connect(const std::string& uuid) {
    handler->connectDevice(uuid);
    run(0.2f);
    // A failed ASSERT returns from this function only; the calling test goes on.
    ASSERT_EQ(handler->getConnectedUUID(), uuid);
}

bool SimSession::found(const std::string& uuid) const {
    return std::find(foundUuids.begin(), foundUuids.end(), uuid) != foundUuids.end();
}

}  // namespace sim_test
