/*
 * Answers D-Bus calls as BlueZ would and passes the traffic to simulated scanners. Discovery puts
 * a scanner's device, service and characteristics on the bus; the app then connects, starts
 * notifications and writes. Writes are joined into frames ending in '#' and handed to the scanner,
 * whose replies collect until a frame is whole and leave as Value changes cut to the MTU. D-Bus
 * handlers, scanner callbacks and queued events share the Device records without locks, so all of
 * them must run on the thread that drives the connection and calls advance.
 */
#include "desktop/bluez_mock/mock_bluez.h"

#include <sdbus-c++/sdbus-c++.h>
#include <algorithm>

#include "desktop/bluez/bluez_names.h"
#include "sim/default_scanners.h"

namespace bluez_mock {

namespace {

using Options = std::map<std::string, sdbus::Variant>;

// In seconds, the unit advance passes to the event queue. It separates Connected from
// ServicesResolved, so a client has to wait for the second before it uses the characteristics.
constexpr float kResolveDelay = 0.05f;
constexpr int kSmallestMtu = 23;
constexpr int kLargestMtu = 517;

// An sdbus::Error thrown inside a method handler goes back to the caller as a D-Bus error reply.
// Being noreturn lets deviceAt end with this call and no return statement.
[[noreturn]] void refuse(const std::string& name, const std::string& message) {
    throw sdbus::Error(name, message);
}

// Object paths may not contain colons, so 00:1A:7D:DA:71:13 on hci0 becomes
// /org/bluez/hci0/dev_00_1A_7D_DA_71_13. The address is taken by value because it is edited in
// place.
std::string devicePathOf(const std::string& adapterPath, std::string address) {
    std::replace(address.begin(), address.end(), ':', '_');
    return adapterPath + "/dev_" + address;
}

}  // namespace

// One scanner and its D-Bus face. The record lives as long as the mock, while the four objects
// exist only between registerDevice and unregisterDevice; code that touches them must check
// `registered` first. Handlers and queued events hold raw pointers to the record, which stay valid
// because it sits on the heap and is not removed from devices_ before the mock ends.
struct MockBluez::Device {
    std::unique_ptr<sim::SimulatedScanner> scanner;
    std::string path;
    std::string servicePath;
    std::string writePath;
    std::string notifyPath;
    std::unique_ptr<sdbus::IObject> object;
    std::unique_ptr<sdbus::IObject> service;
    std::unique_ptr<sdbus::IObject> writeChar;
    std::unique_ptr<sdbus::IObject> notifyChar;
    bool registered = false;
    // Set by DropDevice and not cleared again: it keeps later scans from bringing the device back.
    bool vanished = false;
    bool connected = false;
    bool resolved = false;
    bool notifying = false;
    // The latest notification, as the Value property.
    std::vector<std::uint8_t> value;
    // Text from the app not yet a whole frame; text for the app not yet sent.
    std::string incoming;
    // Both buffers belong to one link and are emptied when it ends, so half a frame cannot run
    // into the next connection. `writes` is kept across links.
    std::string outgoing;
    // Every write received, in order.
    std::vector<std::string> writes;
};

// adapterPath_ is built from the member settings_, not from the parameter, which has been moved
// from by then; this relies on settings_ being declared before adapterPath_. Scanners are created
// here but stay off the bus until a discovery finds them.
MockBluez::MockBluez(sdbus::IConnection& bus, MockSettings settings)
    : bus_(bus), settings_(std::move(settings)), adapterPath_("/org/bluez/" + settings_.adapter) {
    settings_.mtu = std::clamp(settings_.mtu, kSmallestMtu, kLargestMtu);
    root_ = sdbus::createObject(bus_, "/");
    // InterfacesAdded and InterfacesRemoved are sent on behalf of an object manager above the
    // object's path. The one at "/" covers the adapter and the devices, and must exist before
    // either is announced.
    root_->addObjectManager();
    root_->finishRegistration();
    for (const sim::ScannerState& state :
         sim::defaultScanners(settings_.scanners, settings_.clockSeconds)) {
        auto device = std::make_unique<Device>();
        device->scanner = std::make_unique<sim::SimulatedScanner>(events_, state);
        // devices_ is still empty only for the first scanner. A count of 0 empties its memory,
        // while a negative count leaves the default memory alone.
        if (devices_.empty() && settings_.firstScannerRecords >= 0) {
            device->scanner->state().memory.clear();
            device->scanner->fillMemory(settings_.firstScannerRecords);
        }
        // The interval is spread by 30 percent either way: 6 seconds gives reads 4.2 to 7.8
        // seconds apart. With 0, automatic reading is not set up at all.
        if (settings_.readEvery > 0)
            device->scanner->setAutoRead(settings_.readEvery * 0.7f, settings_.readEvery * 1.3f);
        device->path = devicePathOf(adapterPath_, state.uuid);
        device->servicePath = device->path + "/service0010";
        device->writePath = device->servicePath + "/char0011";
        device->notifyPath = device->servicePath + "/char0013";
        Device* raw = device.get();
        // The scanner speaks through these callbacks. Text that comes while the link is down is
        // discarded, and a piece that does not end in '#' waits in `outgoing` for the rest of its
        // frame. The drop callback updates only the D-Bus side, as the scanner has already let go
        // of the link.
        raw->scanner->attach({
            [this, raw](const std::string& piece) {
                if (!raw->connected)
                    return;
                raw->outgoing += piece;
                // A frame goes out whole, never two in one notification.
                if (!piece.empty() && piece.back() == '#')
                    flush(*raw);
            },
            [this, raw] {
                // The scanner dropped the link (switched off, a fault).
                if (raw->connected)
                    setConnected(*raw, false);
            },
            {},
        });
        devices_.push_back(std::move(device));
    }
    registerAdapter();
    registerControl();
}

// The objects are withdrawn through bus_, so the connection has to outlive the mock; main declares
// the bus first for that.
MockBluez::~MockBluez() {
    for (auto& device : devices_)
        unregisterDevice(*device);
}

void MockBluez::registerAdapter() {
    adapter_ = sdbus::createObject(bus_, adapterPath_);
    const char* a = bluez::kAdapterInterface;
    // The error asked for through FailNext is checked before the real state, so a test gets it
    // even when the call would have been refused for another reason.
    adapter_->registerMethod("StartDiscovery").onInterface(a).implementedAs([this] {
        failIfAsked("StartDiscovery");
        if (!powered_)
            refuse("org.bluez.Error.NotReady", "Resource Not Ready");
        startDiscovery();
    });
    adapter_->registerMethod("StopDiscovery").onInterface(a).implementedAs([this] {
        if (!discovering_)
            refuse("org.bluez.Error.Failed", "No discovery started");
        discovering_ = false;
        adapter_->emitPropertiesChangedSignal(bluez::kAdapterInterface, {"Discovering"});
    });
    // Accepted so that clients which set a filter carry on, but the filter has no effect on what a
    // scan reports.
    adapter_->registerMethod("SetDiscoveryFilter")
        .onInterface(a)
        .implementedAs([](const Options& /*filter*/) {});
    adapter_->registerProperty("Address").onInterface(a).withGetter(
        [] { return std::string("00:1A:7D:DA:71:13"); });
    adapter_->registerProperty("Name").onInterface(a).withGetter(
        [] { return std::string("vantrel-mock"); });
    adapter_->registerProperty("Powered").onInterface(a).withGetter([this] { return powered_; });
    adapter_->registerProperty("Discovering").onInterface(a).withGetter([this] {
        return discovering_;
    });
    adapter_->finishRegistration();
    adapter_->emitInterfacesAddedSignal();
}

// These methods act on scanners by address whether or not discovery has registered them, so a test
// can prepare stored records before the app first scans.
void MockBluez::registerControl() {
    control_ = sdbus::createObject(bus_, kControlPath);
    const char* c = kControlInterface;
    control_->registerMethod("SetPowered").onInterface(c).implementedAs([this](bool on) {
        setPowered(on);
    });
    control_->registerMethod("DropLink")
        .onInterface(c)
        .implementedAs([this](const std::string& address) {
            Device& device = deviceAt(address);
            if (device.connected) {
                // The scanner is told first, because setConnected passes only a new link on to it,
                // not the end of one. Disconnect and setPowered keep to the same order.
                device.scanner->setConnected(false);
                setConnected(device, false);
            }
        });
    control_->registerMethod("DropDevice")
        .onInterface(c)
        .implementedAs([this](const std::string& address) {
            Device& device = deviceAt(address);
            if (device.connected) {
                device.scanner->setConnected(false);
                setConnected(device, false);
            }
            // The link is closed before this point so that the app sees Connected turn false while
            // the device object still exists to signal it.
            device.vanished = true;
            unregisterDevice(device);
        });
    // Holds one error per method name; asking again before it is used replaces it. It takes effect
    // for StartDiscovery, Connect, WriteValue and StartNotify, the handlers that look here.
    control_->registerMethod("FailNext")
        .onInterface(c)
        .implementedAs([this](const std::string& method, const std::string& errorName) {
            failNext_[method] = errorName;
        });
    control_->registerMethod("SetMtu").onInterface(c).implementedAs([this](std::uint16_t mtu) {
        // Values outside the range are pulled to its ends: 0 becomes 23 and 1000 becomes 517. The
        // new size applies at once, to open links too, since writes and flushes read the setting
        // each time.
        settings_.mtu = std::clamp<int>(mtu, kSmallestMtu, kLargestMtu);
        for (auto& device : devices_) {
            // The characteristic objects exist only while the device is registered.
            if (device->registered) {
                device->writeChar->emitPropertiesChangedSignal(bluez::kGattCharacteristicInterface,
                                                               {"MTU"});
            }
        }
    });
    control_->registerMethod("ReadTag").onInterface(c).implementedAs(
        [this](const std::string& address) { deviceAt(address).scanner->readNow(); });
    control_->registerMethod("SetStoredRecords")
        .onInterface(c)
        .implementedAs([this](const std::string& address, std::uint32_t count) {
            sim::SimulatedScanner& scanner = *deviceAt(address).scanner;
            scanner.state().memory.clear();
            scanner.fillMemory(static_cast<int>(count));
        });
    control_->registerMethod("Writes").onInterface(c).implementedAs(
        [this](const std::string& address) { return deviceAt(address).writes; });
    // Notifications of a whole payload each, back to back: what the bus
    // carries when the radio is not what limits it.
    control_->registerMethod("Flood").onInterface(c).implementedAs(
        [this](const std::string& address, std::uint32_t count) {
            // Goes straight to notify, past the frame buffer. Without a link and a prior
            // StartNotify the chunks are dropped, though the call still succeeds.
            Device& device = deviceAt(address);
            const std::string chunk(static_cast<std::size_t>(settings_.mtu - bluez::kAttOverhead),
                                    'A');
            for (std::uint32_t i = 0; i < count; ++i)
                notify(device, chunk);
        });
    // Only sets a flag; the owner's loop sees it through quitAsked once the current round of
    // requests is done.
    control_->registerMethod("Quit").onInterface(c).implementedAs([this] { quit_ = true; });
    control_->finishRegistration();
}

// Compares the address exactly, case included, and also finds scanners that are unregistered or
// have vanished. An unknown address raises a D-Bus error, so callers need no null check.
MockBluez::Device& MockBluez::deviceAt(const std::string& address) {
    for (auto& device : devices_) {
        if (device->scanner->uuid() == address)
            return *device;
    }
    refuse("org.vantrel.BluezMock1.NoSuchDevice", "No scanner " + address);
}

// The entry is used up by one call. Its error name is copied first, because erasing the entry
// destroys the string it refers to.
void MockBluez::failIfAsked(const std::string& method) {
    const auto it = failNext_.find(method);
    if (it == failNext_.end())
        return;
    const std::string name = it->second;
    failNext_.erase(it);
    refuse(name, "failed as asked");
}

// A scanner found for the first time is announced as a new device, a known one without a link
// reports its signal again, and a connected one stays quiet. Those that are switched off or have
// vanished are passed over. Discovery is one pass: a scanner switched on later shows up at the
// next StartDiscovery.
void MockBluez::startDiscovery() {
    discovering_ = true;
    adapter_->emitPropertiesChangedSignal(bluez::kAdapterInterface, {"Discovering"});
    for (auto& device : devices_) {
        if (device->vanished || !device->scanner->isPoweredOn())
            continue;
        if (!device->registered) {
            registerDevice(*device);
        } else if (!device->connected) {
            device->object->emitPropertiesChangedSignal(bluez::kDeviceInterface, {"RSSI"});
        }
    }
    // Scanners advertise with a signal that wavers a little from scan to
    // scan; the first scan reports their own value.
    rssiJitter_ = (rssiJitter_ + 1) % 3;
}

// Builds the four objects of a device, completes each with finishRegistration, and announces them
// only when all are in place, so a client reacting to the first signal finds the rest. The caller
// must make sure the device is not registered yet.
void MockBluez::registerDevice(Device& device) {
    Device* raw = &device;
    const std::string address = device.scanner->uuid();
    device.object = sdbus::createObject(bus_, device.path);
    const char* d = bluez::kDeviceInterface;
    device.object->registerMethod("Connect").onInterface(d).implementedAs([this, raw] {
        // BlueZ answers so when the link is up already (made by another
        // program, or left over from before): the link is there all the same.
        if (const auto asked = failNext_.find("Connect");
            asked != failNext_.end() && asked->second == "org.bluez.Error.AlreadyConnected" &&
            !raw->connected) {
            // The link is brought up complete, with services resolved and no delay, before
            // failIfAsked below throws the error. The client thus gets AlreadyConnected together
            // with a link that works.
            setConnected(*raw, true);
            raw->resolved = true;
            raw->object->emitPropertiesChangedSignal(bluez::kDeviceInterface, {"ServicesResolved"});
        }
        failIfAsked("Connect");
        if (!powered_)
            refuse("org.bluez.Error.NotReady", "Resource Not Ready");
        if (raw->connected)
            refuse("org.bluez.Error.AlreadyConnected", "Already Connected");
        if (!raw->scanner->isPoweredOn())
            refuse("org.bluez.Error.Failed", "Host is down");
        setConnected(*raw, true);
        // Runs from advance, by which time the link may have ended, hence the check of `connected`
        // before the device object is touched.
        events_.post(kResolveDelay, [raw] {
            if (!raw->connected || raw->resolved)
                return;
            raw->resolved = true;
            raw->object->emitPropertiesChangedSignal(bluez::kDeviceInterface, {"ServicesResolved"});
        });
    });
    device.object->registerMethod("Disconnect").onInterface(d).implementedAs([this, raw] {
        if (!raw->connected)
            refuse("org.bluez.Error.NotConnected", "Not Connected");
        raw->scanner->setConnected(false);
        setConnected(*raw, false);
    });
    device.object->registerProperty("Address").onInterface(d).withGetter(
        [address] { return address; });
    device.object->registerProperty("AddressType").onInterface(d).withGetter([] {
        return std::string("public");
    });
    device.object->registerProperty("Name").onInterface(d).withGetter(
        [raw] { return raw->scanner->name(); });
    device.object->registerProperty("Alias").onInterface(d).withGetter(
        [raw] { return raw->scanner->name(); });
    // The jitter runs 0, 1, 2 and back to 0 over successive scans and is subtracted, so a scanner
    // reads at most 2 below its own value.
    device.object->registerProperty("RSSI").onInterface(d).withGetter([this, raw] {
        return static_cast<std::int16_t>(raw->scanner->state().scanValue - rssiJitter_);
    });
    device.object->registerProperty("Connected").onInterface(d).withGetter([raw] {
        return raw->connected;
    });
    device.object->registerProperty("ServicesResolved").onInterface(d).withGetter([raw] {
        return raw->resolved;
    });
    device.object->registerProperty("Paired").onInterface(d).withGetter([] { return false; });
    device.object->registerProperty("Adapter").onInterface(d).withGetter(
        [this] { return sdbus::ObjectPath(adapterPath_); });
    device.object->registerProperty("UUIDs").onInterface(d).withGetter(
        [] { return std::vector<std::string>{bluez::kDefaultGattService}; });
    device.object->finishRegistration();

    const char* s = bluez::kGattServiceInterface;
    device.service = sdbus::createObject(bus_, device.servicePath);
    device.service->registerProperty("UUID").onInterface(s).withGetter(
        [] { return std::string(bluez::kDefaultGattService); });
    device.service->registerProperty("Device").onInterface(s).withGetter(
        [raw] { return sdbus::ObjectPath(raw->path); });
    device.service->registerProperty("Primary").onInterface(s).withGetter([] { return true; });
    device.service->finishRegistration();

    const char* g = bluez::kGattCharacteristicInterface;
    // Returns the object unfinished so that the caller can add its own methods and properties;
    // finishRegistration has to come after those.
    auto characteristic = [&](const std::string& path, const char* uuid,
                              std::vector<std::string> flags) {
        auto object = sdbus::createObject(bus_, path);
        object->registerProperty("UUID").onInterface(g).withGetter(
            [uuid] { return std::string(uuid); });
        object->registerProperty("Service").onInterface(g).withGetter(
            [raw] { return sdbus::ObjectPath(raw->servicePath); });
        object->registerProperty("Flags").onInterface(g).withGetter([flags] { return flags; });
        object->registerProperty("MTU").onInterface(g).withGetter(
            [this] { return static_cast<std::uint16_t>(settings_.mtu); });
        return object;
    };
    device.writeChar = characteristic(device.writePath, bluez::kDefaultGattWrite,
                                      {"write-without-response", "write"});
    device.writeChar->registerMethod("WriteValue")
        .onInterface(g)
        .implementedAs([this, raw](const std::vector<std::uint8_t>& value, const Options&) {
            failIfAsked("WriteValue");
            if (!raw->connected)
                refuse("org.bluez.Error.Failed", "Not connected");
            // At the default MTU of 247 a write may carry 244 bytes; 245 is refused whole, not
            // cut. Refused writes do not reach the list that Writes returns.
            if (static_cast<int>(value.size()) > settings_.mtu - bluez::kAttOverhead)
                refuse("org.bluez.Error.InvalidValueLength", "Invalid Length");
            writeValue(*raw, value);
        });
    device.writeChar->finishRegistration();

    device.notifyChar = characteristic(device.notifyPath, bluez::kDefaultGattNotify, {"notify"});
    device.notifyChar->registerMethod("StartNotify").onInterface(g).implementedAs([this, raw] {
        failIfAsked("StartNotify");
        if (!raw->connected)
            refuse("org.bluez.Error.Failed", "Not connected");
        raw->notifying = true;
    });
    device.notifyChar->registerMethod("StopNotify").onInterface(g).implementedAs([raw] {
        raw->notifying = false;
    });
    device.notifyChar->registerProperty("Value").onInterface(g).withGetter(
        [raw] { return raw->value; });
    device.notifyChar->registerProperty("Notifying").onInterface(g).withGetter([raw] {
        return raw->notifying;
    });
    device.notifyChar->finishRegistration();

    device.registered = true;
    // Parents are announced before their children, the reverse of the order in unregisterDevice.
    device.object->emitInterfacesAddedSignal();
    device.service->emitInterfacesAddedSignal();
    device.writeChar->emitInterfacesAddedSignal();
    device.notifyChar->emitInterfacesAddedSignal();
}

// Does nothing for a device that is not on the bus, so the destructor and DropDevice can call it
// without checking. The flag falls first, so notify and setConnected leave the objects alone while
// they are taken down.
void MockBluez::unregisterDevice(Device& device) {
    if (!device.registered)
        return;
    device.registered = false;
    // Leaves first, as BlueZ does.
    for (auto* object : {&device.notifyChar, &device.writeChar, &device.service, &device.object}) {
        // This also runs from the destructor, from which an exception would end the program.
        try {
            (*object)->emitInterfacesRemovedSignal();
        } catch (const sdbus::Error&) {
            // The bus is going away with us.
        }
        object->reset();
    }
}

// State changes come before the signal, because the signal reads its values through the property
// getters. A new link is passed on to the scanner here; on the way down the caller has to do that.
// Ending a link also ends notifications, so the app must call StartNotify again after it
// reconnects.
void MockBluez::setConnected(Device& device, bool connected) {
    device.connected = connected;
    if (connected) {
        device.scanner->setConnected(true);
    } else {
        device.resolved = false;
        device.notifying = false;
        device.incoming.clear();
        device.outgoing.clear();
    }
    if (device.registered) {
        device.object->emitPropertiesChangedSignal(bluez::kDeviceInterface,
                                                   {"Connected", "ServicesResolved"});
    }
}

// Setting the present state again sends no signal. Switching off closes the links and ends
// discovery, but leaves the devices registered; switching on restores neither links nor discovery.
void MockBluez::setPowered(bool on) {
    if (powered_ == on)
        return;
    if (!on) {
        for (auto& device : devices_) {
            if (device->connected) {
                device->scanner->setConnected(false);
                setConnected(*device, false);
            }
        }
        discovering_ = false;
    }
    powered_ = on;
    adapter_->emitPropertiesChangedSignal(bluez::kAdapterInterface, {"Powered", "Discovering"});
}

// Frames need not line up with writes: "AB#CD" delivers "AB#" and keeps "CD" until a later write
// brings its '#'. One write may also complete several frames.
void MockBluez::writeValue(Device& device, const std::vector<std::uint8_t>& value) {
    const std::string text(value.begin(), value.end());
    device.writes.push_back(text);
    device.incoming += text;
    // Frames end with '#', which no hex digit can be.
    for (std::size_t end = device.incoming.find('#'); end != std::string::npos;
         end = device.incoming.find('#')) {
        const std::string frame = device.incoming.substr(0, end + 1);
        // Taken out before the scanner sees it, since its reaction may close the link and clear
        // `incoming`. The loop searches afresh each time for the same reason.
        device.incoming.erase(0, end + 1);
        device.scanner->receiveText(reinterpret_cast<const unsigned char*>(frame.data()),
                                    static_cast<int>(frame.size()));
    }
}

// Cuts the waiting text into payloads: at MTU 23 that is 20 bytes, so 50 characters leave as 20,
// 20 and 10. The buffer is emptied first, so text that notify drops is lost, not sent later.
void MockBluez::flush(Device& device) {
    const std::size_t payload = static_cast<std::size_t>(settings_.mtu - bluez::kAttOverhead);
    std::string text;
    text.swap(device.outgoing);
    for (std::size_t at = 0; at < text.size(); at += payload)
        notify(device, text.substr(at, payload));
}

// Without StartNotify the text goes nowhere, as with a real characteristic. The value is stored
// before the signal, which reads it back through the Value getter.
void MockBluez::notify(Device& device, const std::string& chunk) {
    if (!device.connected || !device.notifying || !device.registered)
        return;
    device.value.assign(chunk.begin(), chunk.end());
    device.notifyChar->emitPropertiesChangedSignal(bluez::kGattCharacteristicInterface, {"Value"});
}

// Queued events run first, as they may produce replies; what is left in `outgoing` afterwards is
// sent even without its '#'.
void MockBluez::advance(float seconds) {
    events_.advance(seconds);
    // Malformed traffic without an end mark still goes out.
    for (auto& device : devices_) {
        if (!device->outgoing.empty())
            flush(*device);
    }
}

// True while events such as a delayed service resolution are queued; main then polls at the
// shorter interval so that they run close to their time.
bool MockBluez::hasPendingWork() const {
    return events_.pending() > 0;
}

}  // namespace bluez_mock
