/*
 * Connects the Java classes to their native singletons. The table names the Java methods called
 * from here and gives each native method a small adapter, which unpacks the arguments by position
 * and passes them to ZetBlueTooth or GPSManager. The singletons register the table before they are
 * built, so the order of first use doesn't matter.
 */
#include "link/java_bindings.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "engine/java/java_bridge.h"
#include "link/gps_manager.h"
#include "link/zet_bluetooth.h"

namespace jv = engine::java;

namespace {

// The argument positions and types must match this method's signature string in the table below;
// the same holds for the other adapters.
jv::Value readScanState(const std::vector<jv::Value>& args) {
    ZetBlueTooth::getInstance()->scanBackData(jv::asString(args[0]), jv::asString(args[1]),
                                              jv::asInt(args[2]));
    return {};
}

jv::Value readConnState(const std::vector<jv::Value>& args) {
    ZetBlueTooth::getInstance()->connectBackData(jv::asString(args[0]), jv::asString(args[1]),
                                                 jv::asBool(args[2]));
    return {};
}

jv::Value readDataCallBack(const std::vector<jv::Value>& args) {
    const auto* data = std::get_if<jv::Bytes>(&args[2]);
    // A value that isn't a byte array, or an empty one, is dropped here, so receivers get at least
    // one byte.
    if (data == nullptr || data->empty()) {
        return {};
    }
    // Receivers get a NUL-terminated copy that lives for this call only.
    std::vector<unsigned char> buffer(data->size() + 1, 0);
    std::copy(data->begin(), data->end(), buffer.begin());
    // The length passed on leaves out the terminating zero: 42 bytes arrive in a buffer of 43 with
    // a length of 42.
    ZetBlueTooth::getInstance()->readDataBack(jv::asString(args[0]), jv::asString(args[1]),
                                              buffer.data(), static_cast<int>(data->size()));
    return {};
}

jv::Value readBTONState(const std::vector<jv::Value>& args) {
    ZetBlueTooth::getInstance()->btOnOffBack(jv::asBool(args[0]));
    return {};
}

jv::Value getGPS(const std::vector<jv::Value>& args) {
    GPSManager::getInstance()->setGPS(jv::asDouble(args[0]), jv::asDouble(args[1]),
                                      jv::asDouble(args[2]));
    return {};
}

// In the JNI library the table must be in place before JNI_OnLoad runs; the
// library links this layer whole, so this runs when it is loaded.
[[maybe_unused]] const bool registeredAtLoad = (registerLinkJavaBindings(), true);

}  // namespace

void registerLinkJavaBindings() {
    static bool registered = false;
    if (registered) {
        return;
    }
    // Set before the bridge is called, so a nested call returns at once instead of registering
    // twice.
    registered = true;
    // Names and signatures must equal those used in the calls made by ZetBlueTooth. In JNI
    // notation, sendData takes a byte array, an int and a string and returns a boolean.
    jv::registerBinding(jv::ClassBinding{
        link_java::kMyBluetooth,
        {
            {"getMyBluetooth", "()Ljava/lang/Object;", true},
            {"startScan", "()V", false},
            {"stopScan", "()V", false},
            {"ConnectBLE", "(Ljava/lang/String;)V", false},
            {"disConnectBLE", "(Ljava/lang/String;)V", false},
            {"sendData", "([BILjava/lang/String;)Z", false},
        },
        {
            {"readScanState", "(Ljava/lang/String;Ljava/lang/String;I)V", readScanState},
            {"readConnState", "(Ljava/lang/String;Ljava/lang/String;Z)V", readConnState},
            {"readDataCallBack", "(Ljava/lang/String;Ljava/lang/String;[B)V", readDataCallBack},
            {"readBTONState", "(Z)V", readBTONState},
        },
    });
    // MyGPS only reports upwards, so its list of callable methods is empty.
    jv::registerBinding(jv::ClassBinding{
        link_java::kMyGPS,
        {},
        {{"getGPS", "(DDD)V", getGPS}},
    });
}
