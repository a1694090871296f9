/*
 * Lets link tests drive the C++ Bluetooth code without a device: calls down to Java are recorded
 * as text lines, and calls up from Java are made through the in-process host. The link objects are
 * singletons that live as long as the process, so SetUp puts them back to a known state for each
 * test instead of building new ones. The recorder has to be registered before those singletons are
 * touched, because creating the link manager starts a scan through it.
 */
#include "link/support/link_fixture.h"

#include <unistd.h>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/java_bindings.h"
#include "link/public_ref.h"
#include "link/zet_bluetooth.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"

namespace jv = engine::java;

namespace link_test {

RecordingBluetooth::RecordingBluetooth() : object(std::make_shared<jv::inprocess::HostObject>()) {
    // The handlers below hold `this`, so the recorder must stay at one address while the host
    // class is registered. The empty Value is the answer of the void methods.
    auto record = [this](std::string line) {
        calls.push_back(std::move(line));
        return jv::Value{};
    };
    object->define("startScan", "()V", [record](const auto&) { return record("startScan"); })
        .define("stopScan", "()V", [record](const auto&) { return record("stopScan"); })
        .define(
            "ConnectBLE", "(Ljava/lang/String;)V",
            [record](const auto& args) { return record("ConnectBLE " + jv::asString(args[0])); })
        .define(
            "disConnectBLE", "(Ljava/lang/String;)V",
            [record](const auto& args) { return record("disConnectBLE " + jv::asString(args[0])); })
        .define("sendData", "([BILjava/lang/String;)Z", [this](const auto& args) {
            const jv::Bytes bytes = jv::asBytes(args[0]);
            calls.push_back("sendData " + std::string(bytes.begin(), bytes.end()) + " " +
                            std::to_string(jv::asInt(args[1])) + " " + jv::asString(args[2]));
            return jv::Value{sendResult};
        });
    jv::inprocess::hostClass("MyBluetooth")
        .staticMethod("getMyBluetooth", "()Ljava/lang/Object;",
                      [this](const auto&) { return jv::Value{jv::ObjectRef(object)}; });
}

// The registered method points into this object, so the class has to go before the object does.
RecordingBluetooth::~RecordingBluetooth() {
    jv::inprocess::removeHostClass("MyBluetooth");
}

std::vector<std::string> RecordingBluetooth::take() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
}

void LinkTest::SetUp() {
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/vantrel-link-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The path is set before the old store is dropped, so whatever opens the store next sees this
    // test's directory.
    engine::FileUtils::getInstance()->setWritablePath(dir_.string());
    engine::SettingsStore::resetInstance();

    registerLinkJavaBindings();
    java_ = std::make_unique<RecordingBluetooth>();

    // Created once per process; put back to their state after start-up.
    BLEHandler* handler = BLEHandler::getInstance();
    BLEReceiver::getInstance();
    // A callback left by an earlier test could refer to objects that died with it.
    handler->deviceFoundBack = nullptr;
    handler->connectStateBack = nullptr;
    handler->frameBack = nullptr;
    handler->reset();
    ZetBlueTooth::getInstance()->reset();
    BLESender::getInstance()->reset();
    PublicRef::reset();
    // The link manager's first scan, when this test created it.
    java_->take();
}

void LinkTest::TearDown() {
    java_.reset();
    PublicRef::reset();
    engine::SettingsStore::resetInstance();
    // With an error code remove_all reports a failed clean-up instead of throwing, so it cannot
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

// A failed ASSERT returns from this helper only; the test body that called it goes on.
void LinkTest::scanResult(const std::string& name, const std::string& uuid, int value) {
    ASSERT_TRUE(jv::inprocess::callNative("MyBluetooth", "readScanState", {name, uuid, value}).ok);
}

void LinkTest::connectionReport(const std::string& name, const std::string& uuid, bool connected) {
    ASSERT_TRUE(
        jv::inprocess::callNative("MyBluetooth", "readConnState", {name, uuid, connected}).ok);
}

void LinkTest::dataPiece(const std::string& name, const std::string& uuid,
                         const std::string& text) {
    ASSERT_TRUE(jv::inprocess::callNative("MyBluetooth", "readDataCallBack",
                                          {name, uuid, jv::Bytes(text.begin(), text.end())})
                    .ok);
}

void LinkTest::power(bool on) {
    ASSERT_TRUE(jv::inprocess::callNative("MyBluetooth", "readBTONState", {on}).ok);
}

}  // namespace link_test
