/*
 * Joins the app's Java bridge to a BlueZ client in both directions. Calls on the host object go
 * straight to the client, while the client's reports queue in the inbox until deliver passes them
 * to the natives or, for problems, to the tell callback. The constructor wires this up, and start
 * then sets the client going. The UUID helpers fill a ClientSettings, which must happen before it
 * is handed to the constructor, as the client gets its own copy there.
 */
#include "desktop/bluez/bluez_phone.h"

#include <cctype>

#include "engine/java/inprocess_host.h"
#include "engine/java/java_bridge.h"
#include "engine/settings_store.h"
#include "link/java_bindings.h"

namespace bluez {

namespace java = engine::java;
namespace inprocess = engine::java::inprocess;

namespace {

constexpr const char* kMyBluetooth = "MyBluetooth";
constexpr const char* kStringArg = "(Ljava/lang/String;)V";

// False when a UUID given could not be stored (it is used all the same).
bool remember(const char* key, const std::string& given, std::string& value) {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    if (!given.empty()) {
        value = given;
        return store->setStringForKey(key, given);
    }
    const std::string stored = store->getStringForKey(key);
    // A missing or malformed stored value leaves the one passed in, which is how the defaults in
    // ClientSettings survive.
    if (isGattUuid(stored))
        value = stored;
    return true;
}

}  // namespace

bool isGattUuid(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23; 32 digits and 4
        // dashes make the 36 checked above.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : std::isxdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    }
    return true;
}

bool chooseGattUuids(ClientSettings& settings, const std::string& service, const std::string& write,
                     const std::string& notify) {
    // Three separate calls, joined only afterwards: chaining them with && would stop at the first
    // failed store and leave the later UUIDs unset.
    const bool serviceStored = remember(kGattServiceKey, service, settings.gattService);
    const bool writeStored = remember(kGattWriteKey, write, settings.gattWrite);
    const bool notifyStored = remember(kGattNotifyKey, notify, settings.gattNotify);
    return serviceStored && writeStored && notifyStored;
}

BluezPhone::BluezPhone(Settings settings)
    : settings_(std::move(settings)),
      client_(std::make_unique<BluezClient>(settings_.client, inbox_)),
      host_(std::make_shared<inprocess::HostObject>()) {
    registerLinkJavaBindings();
    inbox_.setWake(settings_.wake);
    auto none = [](auto&&) { return java::Value{}; };
    host_->define("startScan", "()V", [this, none](const auto& args) {
        client_->startScan();
        return none(args);
    });
    host_->define("stopScan", "()V", [this, none](const auto& args) {
        client_->stopScan();
        return none(args);
    });
    host_->define("ConnectBLE", kStringArg, [this, none](const auto& args) {
        client_->connect(java::asString(args.at(0)));
        return none(args);
    });
    host_->define("disConnectBLE", kStringArg, [this, none](const auto& args) {
        client_->disconnect(java::asString(args.at(0)));
        return none(args);
    });
    host_->define("sendData", "([BILjava/lang/String;)Z", [this](const auto& args) {
        const java::Bytes bytes = java::asBytes(args.at(0));
        // Caps the caller's length at the array's size, so send is not told to read past the end:
        // 50 asked of a 20-byte array gives 20.
        const int len = std::min(java::asInt(args.at(1)), static_cast<int>(bytes.size()));
        return java::Value{client_->send(java::asString(args.at(2)), bytes.data(), len)};
    });
    // Weak, so the registered method does not keep the host object alive; once that is gone, the
    // getter returns an empty Value.
    std::weak_ptr<inprocess::HostObject> host = host_;
    inprocess::hostClass(kMyBluetooth)
        .staticMethod("getMyBluetooth", "()Ljava/lang/Object;", [host](const auto&) {
            if (auto object = host.lock())
                return java::Value{java::ObjectRef(object)};
            return java::Value{};
        });
}

BluezPhone::~BluezPhone() {
    // The class is removed before the client stops, and both happen while inbox_, which the client
    // was given by reference, still exists.
    inprocess::removeHostClass(kMyBluetooth);
    client_->stop();
}

void BluezPhone::start() {
    client_->start();
}

int BluezPhone::deliver() {
    int delivered = 0;
    // Takes the whole batch at once, so events posted while the natives run wait for the next
    // call, and the inbox lock is not held meanwhile.
    for (RadioEvent& event : inbox_.takeAll()) {
        ++delivered;
        switch (event.kind) {
            case RadioEvent::Kind::Found:
                inprocess::callNative(kMyBluetooth, "readScanState",
                                      {event.name, event.address, event.rssi});
                break;
            case RadioEvent::Kind::Connection:
                inprocess::callNative(kMyBluetooth, "readConnState",
                                      {event.name, event.address, event.on});
                break;
            case RadioEvent::Kind::Data:
                inprocess::callNative(kMyBluetooth, "readDataCallBack",
                                      {event.name, event.address, std::move(event.bytes)});
                break;
            case RadioEvent::Kind::Power:
                inprocess::callNative(kMyBluetooth, "readBTONState", {event.on});
                break;
            case RadioEvent::Kind::Problem:
                if (settings_.tell)
                    settings_.tell("Bluetooth: " + event.message);
                break;
        }
    }
    return delivered;
}

}  // namespace bluez
