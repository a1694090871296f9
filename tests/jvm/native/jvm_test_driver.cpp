// Test-only natives for the JVM test (class NativeDriver), built into a
// twin of the phone library: they call into the layers the way the app's
// pages would and register through the same bridge table, at load.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/java/java_bridge.h"
#include "engine/settings_store.h"
#include "link/ble_handler.h"
#include "link/frame_codec.h"
#include "link/gps_manager.h"
#include "pages/log/alert_signal.h"
#include "pages/memory/share_file.h"
#include "protocol/ble_receiver.h"

namespace jv = engine::java;

namespace {

// Built on first use and kept for the life of the process. The callbacks set in start() append to
// it and takeEvents() empties it; nothing locks it, so the two sides must not run at the same
// moment.
std::vector<std::string>& events() {
    static std::vector<std::string> recorded;
    return recorded;
}

// Passes pointer and length instead of a C string, so a zero byte inside the text does not cut the
// result short.
std::string hexOf(const std::string& text) {
    return charToString(reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
}

// Seventeen significant digits bring a double back exactly when parsed: 0.1 becomes
// 0.10000000000000001. The longest result, such as -1.7976931348623157e+308, has 24 characters and
// fits the buffer.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Must run before the other natives are of use, as it installs the recorders. The writable path is
// set before the store instance is dropped, so a store opened afterwards finds the new folder in
// place.
jv::Value start(const std::vector<jv::Value>& args) {
    engine::FileUtils::getInstance()->setWritablePath(jv::asString(args[0]));
    engine::SettingsStore::resetInstance();
    // The response handler first: it takes the frame callback, which the
    // recorder below then replaces.
    BLEReceiver::getInstance();
    BLEHandler* handler = BLEHandler::getInstance();
    // Fields are separated by bars. The name goes in as text and again as hex, which still shows
    // its exact bytes when the name itself holds a bar or a line break.
    handler->setDeviceFoundBack([](const BLEInfo& info) {
        events().push_back("found " + info.name + "|" + hexOf(info.name) + "|" + info.uuid + "|" +
                           std::to_string(info.scanValue));
    });
    handler->setConnectStateBack(
        [](const std::string& name, const std::string& uuid, bool connected) {
            // For example "state Reader|ID1|1" on connecting and "state Reader|ID1|0" on losing
            // the connection.
            events().push_back("state " + name + "|" + uuid + (connected ? "|1" : "|0"));
        });
    handler->setFrameBack(
        [](const std::string& name, const std::string& uuid, unsigned char* frame, int len) {
            // The bytes are turned into text inside the callback, so no recorded event keeps the
            // frame pointer.
            events().push_back("frame " + name + "|" + uuid + "|" + charToString(frame, len));
        });
    return {};
}

// Hands over each event once, oldest first, since the list is cleared after joining. With nothing
// recorded the result is an empty string.
jv::Value takeEvents(const std::vector<jv::Value>& /*args*/) {
    std::string joined;
    for (const std::string& event : events()) {
        // The separator is chosen before the append, so "a" and "b" give "a\nb" with no line break
        // at either end.
        joined += (joined.empty() ? "" : "\n") + event;
    }
    events().clear();
    return joined;
}

// One call passes a thirtieth of a second, so a test needs 30 calls for about one second of engine
// time.
jv::Value tick(const std::vector<jv::Value>& /*args*/) {
    engine::Director::getInstance()->tick(1.0f / 30);
    return {};
}

// Returns no result; the outcome shows up as a "state" event in takeEvents().
jv::Value connect(const std::vector<jv::Value>& args) {
    BLEHandler::getInstance()->connectDevice(jv::asString(args[0]));
    return {};
}

jv::Value disconnect(const std::vector<jv::Value>& args) {
    BLEHandler::getInstance()->disconnectDevice(jv::asString(args[0]));
    return {};
}

jv::Value send(const std::vector<jv::Value>& args) {
    // A named local keeps the buffer alive, and writable, for the whole sendData() call.
    jv::Bytes frame = jv::asBytes(args[1]);
    return BLEHandler::getInstance()->sendData(jv::asString(args[0]), frame.data(),
                                               static_cast<int>(frame.size()));
}

jv::Value remembered(const std::vector<jv::Value>& /*args*/) {
    return BLEHandler::getInstance()->getHaveConnectedUUID();
}

jv::Value deviceCount(const std::vector<jv::Value>& /*args*/) {
    return static_cast<int>(BLEHandler::getInstance()->devices.size());
}

jv::Value gps(const std::vector<jv::Value>& /*args*/) {
    // One copy supplies all three numbers, so they belong to the same position.
    const GPSPosition position = GPSManager::getInstance()->getGPSPosition();
    return number(position.longitude) + "|" + number(position.latitude) + "|" +
           number(position.positionExtra);
}

// The pages' share call: its binding was registered when the library loaded.
jv::Value share(const std::vector<jv::Value>& args) {
    ShareFile::ShareFileFile(jv::asString(args[0]), [](bool /*shared*/) {});
    return {};
}

// The tag log's alert: MainActivity.vibrate(200), bound when first used.
jv::Value alertSignal(const std::vector<jv::Value>& /*args*/) {
    return alert_signal::signal();
}

// True only when all three bad calls report failure through ok and the one good call yields an
// object.
jv::Value callMissing(const std::vector<jv::Value>& /*args*/) {
    const jv::CallResult noClass = jv::callStaticMethod("NoSuchClass", "anything", "()V", {});
    // A real object is needed here: with a null one the two calls below could fail for that reason
    // alone, which is why the result also tests it.
    const jv::ObjectRef bluetooth = jv::asObject(
        jv::callStaticMethod("MyBluetooth", "getMyBluetooth", "()Ljava/lang/Object;", {}));
    const jv::CallResult noMethod = jv::callMethod(bluetooth, "noSuchMethod", "()V", {});
    const jv::CallResult wrongSignature = jv::callMethod(bluetooth, "startScan", "(I)V", {1});
    return bluetooth != nullptr && !noClass.ok && !noMethod.ok && !wrongSignature.ok;
}

// Each signature must match the native declaration in the Java class: send, for example, is
// (Ljava/lang/String;[B)Z, a string and a byte array in, a boolean out. A new native needs its row
// here.
bool registerDriver() {
    const std::string s = "Ljava/lang/String;";
    jv::registerBinding(jv::ClassBinding{"NativeDriver",
                                         {},
                                         {
                                             {"start", "(" + s + ")V", start},
                                             {"takeEvents", "()" + s, takeEvents},
                                             {"tick", "()V", tick},
                                             {"connect", "(" + s + ")V", connect},
                                             {"disconnect", "(" + s + ")V", disconnect},
                                             {"send", "(" + s + "[B)Z", send},
                                             {"remembered", "()" + s, remembered},
                                             {"deviceCount", "()I", deviceCount},
                                             {"gps", "()" + s, gps},
                                             {"share", "(" + s + ")V", share},
                                             {"alertSignal", "()Z", alertSignal},
                                             {"callMissing", "()Z", callMissing},
                                         }});
    return true;
}

// Initialising this constant is what runs the registration; its value is not read.
[[maybe_unused]] const bool registered = registerDriver();

}  // namespace
