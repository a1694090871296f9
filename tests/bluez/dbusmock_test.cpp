/*
 * Runs the same client against python3-dbusmock's BlueZ template on a private bus. The fixture
 * adds an adapter and one device before the client starts; the tests then add what a real scanner
 * would bring later: a second device, resolved GATT services, a notification. Client events are
 * gathered from the inbox as they arrive, while the bytes the client wrote are read back from the
 * call log of the mock. The GATT objects must exist before the device is marked as resolved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bluez/support/bluez_bus.h"
#include "desktop/bluez/bluez_client.h"
#include "desktop/bluez/bluez_names.h"

namespace {

using bluez::RadioEvent;
using bluez_test::Dbusmock;
using bluez_test::PrivateBus;
using Kind = RadioEvent::Kind;
using Properties = std::map<std::string, sdbus::Variant>;
using Method = sdbus::Struct<std::string, std::string, std::string, std::string>;
using namespace std::chrono_literals;

// The control interface that dbusmock puts on its objects, used here to add objects, change
// properties, emit signals and read the call log. The template's own helpers, AddAdapter and
// AddDevice, sit on org.bluez.Mock instead.
constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";
constexpr const char* kFirst = "11:22:33:44:55:01";
constexpr const char* kSecond = "11:22:33:44:55:02";

// The client against python3-dbusmock's BlueZ template: a BlueZ written by
// others, so the client does not only agree with our own mock.
class AgainstDbusmock : public ::testing::Test {
  protected:
    // The adapter and the first device exist before the client starts, so that device is one BlueZ
    // already knows. Tests that need one appearing later call addDevice() themselves.
    void SetUp() override {
        ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
        ASSERT_TRUE(bluez.start(bus.address())) << "python3-dbusmock did not start";
        // AddAdapter returns the path of the new object. The path is not used, but storing it
        // makes the call wait for the reply, and an error from the mock is thrown here.
        std::string path;
        bluez.object("/org/bluez")
            .callMethod("AddAdapter")
            .onInterface("org.bluez.Mock")
            .withTimeout(bluez_test::kCallTimeout)
            .withArguments(std::string("hci0"), std::string("vantrel-test"))
            .storeResultsTo(path);
        addDevice(kFirst, "Dbusmock Scanner A");
        bluez::ClientSettings settings;
        settings.busAddress = bus.address();
        settings.callTimeout = 3s;
        settings.connectTimeout = 8s;
        client = std::make_unique<bluez::BluezClient>(settings, inbox);
        client->start();
    }

    // The adapter name must match the one added in SetUp(), because the device is created beneath
    // it.
    void addDevice(const std::string& address, const std::string& name) {
        std::string path;
        bluez.object("/org/bluez")
            .callMethod("AddDevice")
            .onInterface("org.bluez.Mock")
            .withTimeout(bluez_test::kCallTimeout)
            .withArguments(std::string("hci0"), address, name)
            .storeResultsTo(path);
    }

    // The GATT objects BlueZ exports once a device's services are resolved.
    void resolveServices(const std::string& address) {
        // The paths nest as in BlueZ: device, then service, then characteristic. The Device and
        // Service properties repeat that link as object paths, so the two must agree.
        const std::string device = bluez_test::devicePath(address);
        const std::string service = device + "/service0010";
        addObject(service, bluez::kGattServiceInterface,
                  {{"UUID", sdbus::Variant(std::string(bluez::kDefaultGattService))},
                   {"Device", sdbus::Variant(sdbus::ObjectPath(device))},
                   {"Primary", sdbus::Variant(true)}},
                  {});
        // The only flag offered is write-without-response, which is why the write test expects the
        // type "command". In the method entry, "aya{sv}" is the signature of WriteValue: the
        // bytes, then a dictionary of options.
        addObject(service + "/char0011", bluez::kGattCharacteristicInterface,
                  {{"UUID", sdbus::Variant(std::string(bluez::kDefaultGattWrite))},
                   {"Service", sdbus::Variant(sdbus::ObjectPath(service))},
                   {"Flags", sdbus::Variant(std::vector<std::string>{"write-without-response"})},
                   {"Value", sdbus::Variant(std::vector<std::uint8_t>{})}},
                  {Method("WriteValue", "aya{sv}", "", "")});
        // StartNotify and StopNotify have to exist as methods, or a client that calls them gets an
        // error back and cannot listen.
        addObject(service + "/char0013", bluez::kGattCharacteristicInterface,
                  {{"UUID", sdbus::Variant(std::string(bluez::kDefaultGattNotify))},
                   {"Service", sdbus::Variant(sdbus::ObjectPath(service))},
                   {"Flags", sdbus::Variant(std::vector<std::string>{"notify"})},
                   {"Value", sdbus::Variant(std::vector<std::uint8_t>{})},
                   {"Notifying", sdbus::Variant(false)}},
                  {Method("StartNotify", "", "", ""), Method("StopNotify", "", "", "")});
        // This comes last on purpose. ServicesResolved tells the client that it may look for its
        // characteristics, so it must not turn true before the objects above exist.
        bluez.object(device)
            .callMethod("UpdateProperties")
            .onInterface(kMockInterface)
            .withTimeout(bluez_test::kCallTimeout)
            .withArguments(std::string(bluez::kDeviceInterface),
                           Properties{{"ServicesResolved", sdbus::Variant(true)}});
    }

    void addObject(const std::string& path, const char* interface, const Properties& properties,
                   const std::vector<Method>& methods) {
        // AddObject is called on the root object, whatever the path of the object being added.
        bluez.object("/")
            .callMethod("AddObject")
            .onInterface(kMockInterface)
            .withTimeout(bluez_test::kCallTimeout)
            .withArguments(path, std::string(interface), properties, methods);
    }

    template <class Done>
    bool waitUntil(Done done, std::chrono::milliseconds limit = 15s) {
        // The deadline is fixed at the start, and done() is tested again after each batch, so
        // events that arrive just before the end still count.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            inbox.waitFor(left);
            for (RadioEvent& event : inbox.takeAll())
                events.push_back(std::move(event));
        }
        return true;
    }

    // Returns the earliest match, or null if there is none. The pointer leads into the events
    // vector and is invalid once waitUntil() appends to it, so use it before the next wait.
    const RadioEvent* find(Kind kind, const std::string& address) const {
        for (const RadioEvent& e : events) {
            if (e.kind == kind && e.address == address)
                return &e;
        }
        return nullptr;
    }
    // Looks through the events gathered since the test began: once a link has come up, asking for
    // on = true stays true after it drops.
    bool linked(const std::string& address, bool on) const {
        return std::any_of(events.begin(), events.end(), [&](const RadioEvent& e) {
            return e.kind == Kind::Connection && e.address == address && e.on == on;
        });
    }
    std::string problems() const {
        std::string all;
        for (const RadioEvent& e : events) {
            if (e.kind == Kind::Problem)
                all += e.message + "\n";
        }
        return all;
    }

    // Destroyed from the bottom up: the client stops before its inbox, the mock and the bus
    // disappear.
    PrivateBus bus;
    Dbusmock bluez;
    bluez::EventInbox inbox;
    std::unique_ptr<bluez::BluezClient> client;
    std::vector<RadioEvent> events;
};

TEST_F(AgainstDbusmock, DiscoveryFindsKnownDevicesAndOnesThatAppear) {
    client->startScan();
    ASSERT_TRUE(waitUntil([&] { return find(Kind::Found, kFirst) != nullptr; })) << problems();
    EXPECT_EQ(find(Kind::Found, kFirst)->name, "Dbusmock Scanner A");
    // The template's fixed signal.
    EXPECT_EQ(find(Kind::Found, kFirst)->rssi, -79);
    // Added while the scan is running, so it can only be found by following the objects BlueZ
    // announces, not from what was there at the start.
    addDevice(kSecond, "Dbusmock Scanner B");
    ASSERT_TRUE(waitUntil([&] { return find(Kind::Found, kSecond) != nullptr; })) << problems();
    EXPECT_EQ(find(Kind::Found, kSecond)->name, "Dbusmock Scanner B");
}

TEST_F(AgainstDbusmock, ConnectWaitsForTheServicesThenCarriesNotificationsAndWrites) {
    client->startScan();
    ASSERT_TRUE(waitUntil([&] { return find(Kind::Found, kFirst) != nullptr; })) << problems();
    client->connect(kFirst);
    // Connected, but no usable link before the services are there.
    waitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(linked(kFirst, true));
    resolveServices(kFirst);
    // Accepts a refusal as well, so that a failed connect ends the wait early and the next line
    // reports the reason.
    ASSERT_TRUE(waitUntil([&] { return linked(kFirst, true) || linked(kFirst, false); }))
        << problems();
    ASSERT_TRUE(linked(kFirst, true)) << problems();
    // The template reports no MTU: the smallest link's payload.
    EXPECT_EQ(client->payloadOf(kFirst), bluez::kDefaultPayload);

    const std::string notifyPath = bluez_test::devicePath(kFirst) + "/service0010/char0013";
    // The piece has no closing '#'. It must arrive exactly as sent, which shows that the client
    // hands on single notifications and does not hold them back until a text is complete.
    const std::string piece = ":0773A1B2";
    // BlueZ delivers a notification as a PropertiesChanged signal carrying the new Value. The
    // arguments follow that signal's signature, sa{sv}as: the interface, the changed properties,
    // and the names of invalidated ones.
    bluez.object(notifyPath)
        .callMethod("EmitSignal")
        .onInterface(kMockInterface)
        .withTimeout(bluez_test::kCallTimeout)
        .withArguments(
            std::string(bluez::kPropertiesInterface), std::string("PropertiesChanged"),
            std::string("sa{sv}as"),
            std::vector<sdbus::Variant>{
                sdbus::Variant(std::string(bluez::kGattCharacteristicInterface)),
                sdbus::Variant(Properties{{"Value", sdbus::Variant(std::vector<std::uint8_t>(
                                                        piece.begin(), piece.end()))}}),
                sdbus::Variant(std::vector<std::string>{})});
    ASSERT_TRUE(waitUntil([&] { return find(Kind::Data, kFirst) != nullptr; })) << problems();
    // Copied, because the pointer from find() does not survive later events.
    const std::vector<unsigned char> bytes = find(Kind::Data, kFirst)->bytes;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), piece);

    // 1 + 43 + 1 = 45 bytes, which a payload of 20 cuts into 20, 20 and 5.
    const std::string text = ":" + std::string(43, 'A') + "#";
    ASSERT_TRUE(client->send(kFirst, reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(text.size())));
    // One entry for each recorded call: a timestamp, then the arguments as variants. For
    // WriteValue, argument 0 is the bytes and argument 1 the options.
    std::vector<sdbus::Struct<std::uint64_t, std::vector<sdbus::Variant>>> calls;
    bluez.object(bluez_test::devicePath(kFirst) + "/service0010/char0011")
        .callMethod("GetMethodCalls")
        .onInterface(kMockInterface)
        .withTimeout(bluez_test::kCallTimeout)
        .withArguments(std::string("WriteValue"))
        .storeResultsTo(calls);
    std::string written;
    std::vector<std::size_t> sizes;
    for (const auto& call : calls) {
        const auto value = std::get<1>(call).at(0).get<std::vector<std::uint8_t>>();
        sizes.push_back(value.size());
        written.append(value.begin(), value.end());
        const auto options = std::get<1>(call).at(1).get<Properties>();
        // Checked first, because at() would throw on a missing key and hide which expectation
        // failed.
        ASSERT_EQ(options.count("type"), 1u);
        EXPECT_EQ(options.at("type").get<std::string>(), "command");
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 20, 5}));
    // The sizes alone would not reveal swapped or repeated pieces; joining them in call order and
    // comparing with the text does.
    EXPECT_EQ(written, text);

    client->disconnect(kFirst);
    ASSERT_TRUE(waitUntil([&] { return linked(kFirst, false); })) << problems();
}

}  // namespace
