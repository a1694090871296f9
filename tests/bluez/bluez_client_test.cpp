/*
 * Drives a BluezClient against a mock BlueZ process on a private D-Bus daemon and checks what it
 * reports. Commands go in as calls on the client; answers come back as RadioEvents through an
 * inbox, which waitUntil() drains into a list that the predicates search. The bus must run first,
 * and a scan has to find the scanner before a test first connects to it. Trouble is injected
 * through the mock or the bus: refused calls, lost power, BlueZ leaving, the bus stopping. The
 * list keeps old events, so a test that starts a second client clears it in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bluez/support/bluez_bus.h"
#include "desktop/bluez/bluez_client.h"
#include "sim/default_scanners.h"

namespace {

using bluez::BluezClient;
using bluez::ClientSettings;
using bluez::EventInbox;
using bluez::RadioEvent;
using bluez_test::MockBluezProcess;
using bluez_test::PrivateBus;
using Kind = RadioEvent::Kind;
using namespace std::chrono_literals;

// The scanner used by the connection tests. The mock has to offer this address, or connectBarn()
// runs out of time waiting for its Found event.
constexpr const char* kBarn = "D4:36:39:8A:12:01";

// The client on the mock BlueZ on a private bus; every event it reported,
// gathered with waits that always end.
class Client : public ::testing::Test {
  protected:
    // A fatal failure here keeps gtest from running the test body, so tests can rely on a running
    // bus.
    void SetUp() override { ASSERT_TRUE(bus.start()) << "dbus-daemon did not start"; }

    // Not part of SetUp(), because tests choose their own options and one begins with no BlueZ on
    // the bus. It is also called again after mock.kill() to bring BlueZ back at the same address.
    bool startMock(MockBluezProcess::Options options = {}) {
        return mock.start(bus.address(), options);
    }

    // Overwrites the bus address and both timeouts of the settings passed in; a test can vary only
    // the rest. Both timeouts are shorter than the 10 s that waitUntil() allows by default, which
    // leaves time for a call that timed out to be reported.
    void startClient(ClientSettings settings = {}) {
        settings.busAddress = bus.address();
        settings.connectTimeout = 5s;
        settings.callTimeout = 3s;
        client = std::make_unique<BluezClient>(settings, inbox);
        client->start();
    }

    // Gathers events until `done` holds for what was gathered, for at most
    // `limit` of real time; true when it held.
    template <class Done>
    bool waitUntil(Done done, std::chrono::milliseconds limit = 10s) {
        // A fixed deadline on the steady clock: events that do not satisfy done() use up the time
        // instead of restarting it.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            // The cast rounds down, so less than a millisecond left counts as none. done() is
            // evaluated before this check on each pass, so an event gathered by the last wait
            // still counts.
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

    // Searches the whole history, not the present state: a link that came up and dropped again
    // matches both on = true and on = false. Found events are looked up with on = false.
    bool has(Kind kind, const std::string& address, bool on) const {
        return std::any_of(events.begin(), events.end(), [&](const RadioEvent& e) {
            return e.kind == kind && e.address == address && e.on == on;
        });
    }
    bool power(bool on) const { return has(Kind::Power, "", on); }
    bool problemWith(const std::string& part) const {
        return std::any_of(events.begin(), events.end(), [&](const RadioEvent& e) {
            return e.kind == Kind::Problem && e.message.find(part) != std::string::npos;
        });
    }
    // Joined into one text for failure messages, so a failed wait shows what the client complained
    // about.
    std::string problems() const {
        std::string all;
        for (const RadioEvent& e : events) {
            if (e.kind == Kind::Problem)
                all += e.message + "\n";
        }
        return all;
    }

    // Returns void because the ASSERT macros leave the function with a plain return. A failure in
    // here does not by itself stop the calling test, which carries on with its next line.
    void connectBarn() {
        client->startScan();
        ASSERT_TRUE(waitUntil([&] { return has(Kind::Found, kBarn, false); })) << problems();
        client->connect(kBarn);
        ASSERT_TRUE(waitUntil([&] { return has(Kind::Connection, kBarn, true); })) << problems();
    }

    // Members are destroyed in reverse order, and that order matters: the client goes before the
    // inbox it reports to, and the mock and the bus go last. Moving the client above the inbox
    // would let its thread outlive the place it delivers to.
    PrivateBus bus;
    MockBluezProcess mock;
    EventInbox inbox;
    std::unique_ptr<BluezClient> client;
    std::vector<RadioEvent> events;
};

TEST_F(Client, ScanFindsTheThreeScannersWithTheirNamesAndSignal) {
    ASSERT_TRUE(startMock());
    startClient();
    client->startScan();
    // Keyed by address, so repeated reports of one scanner count once and the latest report wins.
    // The size reaches 3 only when three different addresses were seen.
    std::map<std::string, RadioEvent> found;
    ASSERT_TRUE(waitUntil([&] {
        for (const RadioEvent& e : events) {
            if (e.kind == Kind::Found) {
                found[e.address] = e;
            }
        }
        return found.size() == 3;
    }));
    for (const sim::ScannerState& state : sim::defaultScanners(3, 0)) {
        // Checked before the lookups below, since operator[] would insert an empty event for a
        // missing address.
        ASSERT_EQ(found.count(state.uuid), 1u) << state.uuid;
        EXPECT_EQ(found[state.uuid].name, state.name);
        EXPECT_EQ(found[state.uuid].rssi, state.scanValue);
    }
    EXPECT_FALSE(problemWith("")) << problems();
}

TEST_F(Client, ANamePrefixNarrowsTheScan) {
    ASSERT_TRUE(startMock());
    ClientSettings settings;
    settings.namePrefix = "Field";
    startClient(settings);
    client->startScan();
    // The other two would have come with it: a scan reports all it sees at once.
    ASSERT_TRUE(waitUntil([&] { return has(Kind::Found, "D4:36:39:8B:07:E3", false); }))
        << problems();
    // A second scan gives unwanted scanners another chance to show up before the names are
    // checked.
    client->stopScan();
    client->startScan();
    // A predicate that never holds turns waitUntil() into a plain 300 ms of gathering; its result
    // is false by design and ignored.
    waitUntil([] { return false; }, 300ms);
    for (const RadioEvent& e : events) {
        if (e.kind == Kind::Found) {
            EXPECT_EQ(e.name, "Field Reader 3");
        }
    }
}

class WritesAtMtu : public Client, public ::testing::WithParamInterface<int> {};

// Checks that a text is cut at the link's payload size, that the pieces keep their order, and that
// two sends never share a write, even when the first ends in a short piece.
TEST_P(WritesAtMtu, AreSplitIntoPiecesOfThePayloadInOrder) {
    const int mtu = GetParam();
    MockBluezProcess::Options options;
    options.mtu = mtu;
    ASSERT_TRUE(startMock(options));
    startClient();
    connectBarn();
    // An ATT write spends three bytes on its opcode and attribute handle, so an MTU of 23 carries
    // 20 bytes of data and one of 247 carries 244.
    const int payload = mtu - 3;
    EXPECT_EQ(client->payloadOf(kBarn), payload);
    // Three frames' worth of text, sent as two sends; no hex digit is '#'.
    std::string first(static_cast<std::size_t>(payload * 2 + 7), 'A');
    first += '#';
    // With a payload of 20, the first text is 40 + 7 + 1 = 48 bytes and goes out as 20, 20 and 8;
    // this one is 5 + 20 + 1 = 26 bytes and goes out as 20 and 6.
    std::string second = ":0B01" + std::string(static_cast<std::size_t>(payload), 'C') + "#";
    for (const std::string& text : {first, second}) {
        ASSERT_TRUE(client->send(kBarn, reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size())));
    }
    // Read without a wait, so the test relies on the writes having reached the mock by the time
    // send() returned.
    const std::vector<std::string> writes = mock.writes(kBarn);
    std::vector<std::string> expected;
    for (const std::string& text : {first, second}) {
        for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(payload))
            expected.push_back(text.substr(at, static_cast<std::size_t>(payload)));
    }
    EXPECT_EQ(writes, expected);
}

INSTANTIATE_TEST_SUITE_P(Mtu, WritesAtMtu, ::testing::Values(23, 247),
                         [](const auto& p) { return std::to_string(p.param); });

TEST_F(Client, TheMtuFallsBackToTwentyBytesAndAnAbsentLinkRefusesToSend) {
    ASSERT_TRUE(startMock());
    startClient();
    // The array also holds a terminating zero; the length of 4 passed to send() leaves it out.
    const unsigned char text[] = ":00#";
    EXPECT_FALSE(client->send(kBarn, text, 4)) << "no link yet";
    connectBarn();
    EXPECT_TRUE(client->send(kBarn, text, 4));
    client->disconnect(kBarn);
    ASSERT_TRUE(waitUntil([&] { return has(Kind::Connection, kBarn, false); }));
    EXPECT_FALSE(client->send(kBarn, text, 4));
    // A payload of 0 is how the client says that there is no link to this address.
    EXPECT_EQ(client->payloadOf(kBarn), 0);
}

// What each BlueZ error name leads to, on the call it answers.
struct ErrorCase {
    // The D-Bus method whose next call the mock refuses, and the error name it answers with.
    const char* method;
    const char* errorName;
    // The outcome: the link stays down, a send fails, or (for an error that
    // says the job is done already) the link comes up after all.
    enum class Outcome { NoLink, SendFails, ScanFails, Linked } outcome;
    // Words of the line the user reads.
    const char* told;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ErrorCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.method << " answered " << c.errorName;
}

class BluezError : public Client, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BluezError, LeadsToItsOutcomeWithALineForTheUser) {
    const ErrorCase& c = GetParam();
    ASSERT_TRUE(startMock());
    startClient();
    using O = ErrorCase::Outcome;
    if (c.outcome == O::ScanFails) {
        // Armed before the call that triggers the method, here and in the branches below; armed
        // later, the refusal could miss the call it is meant for.
        ASSERT_TRUE(mock.failNext(c.method, c.errorName));
        client->startScan();
        ASSERT_TRUE(waitUntil([&] { return problemWith(c.errorName); })) << problems();
        EXPECT_TRUE(problemWith(c.told)) << problems();
        return;
    }
    if (c.outcome == O::SendFails) {
        connectBarn();
        ASSERT_TRUE(mock.failNext(c.method, c.errorName));
        const unsigned char text[] = ":0501A0A1#";
        EXPECT_FALSE(client->send(kBarn, text, 10));
        // send() returns its failure directly, but the line for the user travels through the inbox
        // and has to be waited for.
        ASSERT_TRUE(waitUntil([&] { return problemWith(c.errorName); })) << problems();
        EXPECT_TRUE(problemWith(c.told)) << problems();
        // The next write goes through again: one refusal is not a lost link.
        EXPECT_TRUE(client->send(kBarn, text, 10));
        return;
    }
    client->startScan();
    ASSERT_TRUE(waitUntil([&] { return has(Kind::Found, kBarn, false); })) << problems();
    ASSERT_TRUE(mock.failNext(c.method, c.errorName));
    client->connect(kBarn);
    const bool linked = c.outcome == O::Linked;
    // Waits for either answer, so a wrong outcome fails at the check below at once and not after
    // the full time limit.
    ASSERT_TRUE(waitUntil([&] {
        return has(Kind::Connection, kBarn, false) || has(Kind::Connection, kBarn, true);
    })) << problems();
    EXPECT_EQ(has(Kind::Connection, kBarn, true), linked) << problems();
    if (!linked) {
        EXPECT_TRUE(problemWith(c.errorName)) << problems();
        EXPECT_TRUE(problemWith(c.told)) << problems();
    }
}

using O = ErrorCase::Outcome;
// The pair of method and error name must be unique, because the test names are built from it and
// gtest rejects duplicates. AlreadyConnected is the one row that ends in a link, and its told text
// is not checked.
const ErrorCase kErrors[] = {
    {"Connect", "org.bluez.Error.Failed", O::NoLink, "failed"},
    {"Connect", "org.bluez.Error.InProgress", O::NoLink, "in progress"},
    {"Connect", "org.bluez.Error.NotReady", O::NoLink, "not ready"},
    {"Connect", "org.bluez.Error.NotAuthorized", O::NoLink, "not authorized"},
    {"Connect", "org.freedesktop.DBus.Error.AccessDenied", O::NoLink, "permission denied"},
    {"Connect", "org.freedesktop.DBus.Error.NoReply", O::NoLink, "did not answer"},
    {"Connect", "org.bluez.Error.AlreadyConnected", O::Linked, ""},
    {"StartNotify", "org.bluez.Error.NotPermitted", O::NoLink, "Cannot listen"},
    {"StartNotify", "org.bluez.Error.NotSupported", O::NoLink, "not supported"},
    {"WriteValue", "org.bluez.Error.Failed", O::SendFails, "write to the scanner failed"},
    {"WriteValue", "org.bluez.Error.NotPermitted", O::SendFails, "not permitted"},
    {"WriteValue", "org.bluez.Error.InvalidValueLength", O::SendFails, "longer than"},
    {"StartDiscovery", "org.bluez.Error.NotReady", O::ScanFails, "Cannot scan"},
    {"StartDiscovery", "org.freedesktop.DBus.Error.AccessDenied", O::ScanFails,
     "permission denied"},
};

INSTANTIATE_TEST_SUITE_P(Names, BluezError, ::testing::ValuesIn(kErrors), [](const auto& p) {
    // gtest allows only letters, digits and underscores here: Connect with org.bluez.Error.Failed
    // becomes Connect_org_bluez_Error_Failed.
    std::string name = std::string(p.param.method) + "_" + p.param.errorName;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
    return name;
});

TEST_F(Client, ALinkLeftInBlueZByAnEarlierRunIsFoundAndTakenOver) {
    ASSERT_TRUE(startMock());
    startClient();
    connectBarn();
    // The app ends without disconnecting; BlueZ keeps the link.
    client.reset();
    // Without this, the Found and Connection events of the first client would satisfy the waits in
    // connectBarn() before the second client had done anything.
    events.clear();
    startClient();
    connectBarn();
    // The link taken over must report its full payload: 244 is an MTU of 247 less three.
    EXPECT_EQ(client->payloadOf(kBarn), 244);
}

TEST_F(Client, AGattServiceTheScannerLacksIsNamedAndTheLinkStaysDown) {
    ASSERT_TRUE(startMock());
    ClientSettings settings;
    settings.gattService = "0000ffe0-0000-1000-8000-00805f9b34fb";
    startClient(settings);
    client->startScan();
    ASSERT_TRUE(waitUntil([&] { return has(Kind::Found, kBarn, false); }));
    client->connect(kBarn);
    // A connect that cannot be completed is answered by a Connection event with on = false, and
    // that is what ends this wait.
    ASSERT_TRUE(waitUntil([&] { return has(Kind::Connection, kBarn, false); })) << problems();
    EXPECT_TRUE(problemWith("0000ffe0-0000-1000-8000-00805f9b34fb (--gatt-service)")) << problems();
    EXPECT_FALSE(has(Kind::Connection, kBarn, true));
}

TEST_F(Client, TheAdapterSwitchedOffDropsTheLinkAndComesBackOn) {
    ASSERT_TRUE(startMock());
    startClient();
    connectBarn();
    ASSERT_TRUE(mock.setPowered(false));
    ASSERT_TRUE(waitUntil([&] { return power(false) && has(Kind::Connection, kBarn, false); }))
        << problems();
    EXPECT_TRUE(problemWith("switched off")) << problems();
    const unsigned char text[] = ":00#";
    EXPECT_FALSE(client->send(kBarn, text, 4));
    ASSERT_TRUE(mock.setPowered(true));
    ASSERT_TRUE(waitUntil([&] { return power(true); })) << problems();
}

TEST_F(Client, NoBluezOnTheBusAndNoSuchAdapterAreSaidAndLeaveBluetoothOff) {
    startClient();
    ASSERT_TRUE(waitUntil([&] { return power(false); })) << problems();
    EXPECT_TRUE(problemWith("BlueZ is not on the bus (is bluetoothd running?)")) << problems();
    client.reset();
    // Cleared so that the power-off event of the first half cannot satisfy the wait of the second.
    events.clear();

    MockBluezProcess::Options options;
    // The client keeps its default adapter, hci0, while the mock offers only hci1; the message
    // must name both.
    options.adapter = "hci1";
    ASSERT_TRUE(startMock(options));
    startClient();
    ASSERT_TRUE(waitUntil([&] { return power(false); })) << problems();
    EXPECT_TRUE(problemWith("No Bluetooth adapter hci0 (BlueZ has hci1; try --adapter)"))
        << problems();
}

TEST_F(Client, BlueZLeavingAndComingBackIsFollowed) {
    ASSERT_TRUE(startMock());
    startClient();
    connectBarn();
    mock.kill();
    ASSERT_TRUE(waitUntil([&] { return power(false) && has(Kind::Connection, kBarn, false); }))
        << problems();
    EXPECT_TRUE(problemWith("BlueZ left the bus")) << problems();
    // The same client object is kept: it has to notice by itself that BlueZ is back on the bus.
    ASSERT_TRUE(startMock());
    ASSERT_TRUE(waitUntil([&] { return power(true); })) << problems();
}

TEST_F(Client, TheBusGoingAwayIsSaidAndNothingHangs) {
    ASSERT_TRUE(startMock());
    startClient();
    connectBarn();
    bus.stop();
    ASSERT_TRUE(waitUntil([&] { return power(false) && has(Kind::Connection, kBarn, false); }))
        << problems();
    EXPECT_TRUE(problemWith("Lost the D-Bus connection")) << problems();
    const unsigned char text[] = ":00#";
    EXPECT_FALSE(client->send(kBarn, text, 4));
    client->connect(kBarn);
    // Losing the bus already produced one link-down event, so has() would hold at once. Only a
    // second one shows that this connect was answered.
    ASSERT_TRUE(waitUntil([&] {
        return std::count_if(events.begin(), events.end(), [](const RadioEvent& e) {
                   return e.kind == Kind::Connection && !e.on;
               }) >= 2;
    })) << "a connect without a bus still gets its answer";
    client.reset();  // joins the D-Bus thread
}

}  // namespace
