/*
 * Turns scanner requests into calls on the Java MyBluetooth object and turns Java's reports into
 * list updates and callbacks. A report changes the device lists first and then runs the callback,
 * which therefore sees the new state. A lost connection also starts a new scan. Requests find
 * their Java object at each call, and without one they end quietly.
 */
#include "link/zet_bluetooth.h"

#include <algorithm>

#include "engine/java/java_bridge.h"
#include "link/java_bindings.h"

namespace jv = engine::java;

namespace {

// Every downward call asks Java for the MyBluetooth object afresh, so a Java
// side that replaces it is always the one called.
jv::ObjectRef myBluetooth() {
    return jv::asObject(jv::callStaticMethod(link_java::kMyBluetooth, "getMyBluetooth",
                                             "()Ljava/lang/Object;", {}));
}

jv::CallResult callMyBluetooth(const std::string& method, const std::string& signature,
                               const std::vector<jv::Value>& args) {
    const jv::ObjectRef object = myBluetooth();
    if (!object) {
        return {};
    }
    return jv::callMethod(object, method, signature, args);
}

// The predicate holds a reference, so the string must outlive it and must not be moved from before
// the search is done.
auto byUuid(const std::string& uuid) {
    return [&uuid](const BLEInfo& info) { return info.uuid == uuid; };
}

}  // namespace

ZetBlueTooth* ZetBlueTooth::getInstance() {
    static ZetBlueTooth* instance = [] {
        registerLinkJavaBindings();
        return new ZetBlueTooth();
    }();
    return instance;
}

// Touches native state only; Java is not told to stop scanning or to disconnect.
void ZetBlueTooth::reset() {
    connectedDevices.clear();
    scannedDevices.clear();
    isScanning = false;
}

void ZetBlueTooth::doStartScan() {
    // The flag records what was asked for, whatever the Java call returns.
    isScanning = true;
    callMyBluetooth("startScan", "()V", {});
}

void ZetBlueTooth::stopScan() {
    isScanning = false;
    callMyBluetooth("stopScan", "()V", {});
}

void ZetBlueTooth::connectBLE(std::string uuid) {
    const auto found = std::find_if(connectedDevices.begin(), connectedDevices.end(), byUuid(uuid));
    if (found != connectedDevices.end()) {
        const BLEInfo entry = *found;
        // The callback runs inside this call, through the same path as a report from Java; the
        // entry already exists, so it is only marked connected again.
        connectBackData(entry.name, entry.uuid, true);
        return;
    }
    doConnectBLE(std::move(uuid));
}

void ZetBlueTooth::doConnectBLE(std::string uuid) {
    callMyBluetooth("ConnectBLE", "(Ljava/lang/String;)V", {std::move(uuid)});
}

void ZetBlueTooth::disConnectBLE(std::string uuid) {
    const auto found = std::find_if(connectedDevices.begin(), connectedDevices.end(), byUuid(uuid));
    if (found != connectedDevices.end()) {
        // The entry goes before Java is asked, so the scanner counts as disconnected at once. A
        // later report from Java finds no entry, but still runs the callback and restarts the
        // scan.
        connectedDevices.erase(found);
    }
    callMyBluetooth("disConnectBLE", "(Ljava/lang/String;)V", {std::move(uuid)});
}

bool ZetBlueTooth::sendData(std::string uuid, unsigned char* bytes, int len) {
    if (bytes == nullptr || len < 0) {
        return false;
    }
    // Java gets its own copy, so the caller may reuse the buffer after the call. A length of 0
    // passes the check and sends an empty array.
    jv::Bytes data(bytes, bytes + len);
    const jv::CallResult result = callMyBluetooth("sendData", "([BILjava/lang/String;)Z",
                                                  {std::move(data), len, std::move(uuid)});
    return result.ok && jv::asBool(result);
}

void ZetBlueTooth::scanBackData(std::string name, std::string uuid, int value) {
    const auto found = std::find_if(scannedDevices.begin(), scannedDevices.end(), byUuid(uuid));
    BLEInfo info;
    if (found != scannedDevices.end()) {
        // A known uuid keeps the name and value of its first report until the list is cleared, yet
        // each sighting is still forwarded. The callback gets a copy, so it may clear
        // scannedDevices.
        info = *found;
    } else {
        info = BLEInfo{std::move(name), std::move(uuid), value, BLEInfo::kFound};
        scannedDevices.push_back(info);
    }
    if (scanBack_) {
        scanBack_(info);
    }
}

void ZetBlueTooth::connectBackData(std::string name, std::string uuid, bool connected) {
    const auto found = std::find_if(connectedDevices.begin(), connectedDevices.end(), byUuid(uuid));
    if (found != connectedDevices.end()) {
        if (connected) {
            found->state = BLEInfo::kConnected;
        } else {
            connectedDevices.erase(found);
        }
    } else if (connected) {
        // Name and uuid are copied, not moved, because the callback below still needs them.
        connectedDevices.push_back(
            BLEInfo{name, uuid, BLEInfo::kValueFromConnection, BLEInfo::kConnected});
    }
    if (connectBack_) {
        connectBack_(name, uuid, connected);
    }
    if (!connected) {
        // Comes after the callback, so a listener handles the loss before the scanned devices are
        // cleared.
        restartScan();
    }
}

void ZetBlueTooth::readDataBack(std::string name, std::string uuid, unsigned char* data, int len) {
    if (readDataBack_) {
        readDataBack_(std::move(name), std::move(uuid), data, len);
    }
}

void ZetBlueTooth::btOnOffBack(bool on) {
    if (!on) {
        // No disconnect is reported per scanner; listeners learn of the loss from the power
        // callback alone.
        connectedDevices.clear();
        scannedDevices.clear();
    }
    if (powerBack_) {
        powerBack_(on);
    }
}

void ZetBlueTooth::restartScan() {
    stopScan();
    // Emptied between stop and start, so that scanners found again enter the list with their
    // current name and value.
    scannedDevices.clear();
    doStartScan();
}
