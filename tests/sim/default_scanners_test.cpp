/*
 * The ready-made scanner states are checked first as plain data and then through the link. The
 * data tests look for duplicate identities, for well-formed stored records and for the same result
 * from the same uuid. The link test connects to three of them in turn, sends the app's own
 * requests and compares the parsed answers with the states the radio was given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "link/ble_handler.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "sim/default_scanners.h"
#include "sim/support/sim_session.h"

namespace {

// The fields are year, month, day, hour, minute and second, with a two-digit year. A fixed time
// keeps the generated records independent of the machine's clock.
const std::int64_t kClock = sim::clockSecondsOf({25, 3, 14, 10, 30, 0});

// Each byte becomes two upper-case digits without a separator, so 0x0A gives "0A". The buffer's
// third char holds the terminating zero.
std::string hexOf(const std::array<unsigned char, 6>& bytes) {
    std::string text;
    for (const unsigned char b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

// Every pair of the scanners differs in every field that names a scanner.
TEST(DefaultScanners, EveryScannerHasItsOwnIdentity) {
    for (const int count : {3, 8}) {
        const std::vector<sim::ScannerState> scanners = sim::defaultScanners(count, kClock);
        ASSERT_EQ(scanners.size(), static_cast<std::size_t>(count));
        // A set drops duplicates, so a set as large as the list proves that no two scanners share
        // the value.
        std::set<std::string> uuids, names, addresses, pins, firsts;
        for (const sim::ScannerState& s : scanners) {
            uuids.insert(s.uuid);
            names.insert(s.name);
            addresses.insert(hexOf(s.btAddress));
            pins.insert(s.pinCode);
            EXPECT_EQ(s.pinCode.size(), 6u) << s.name;
            // The size counts bytes, not characters, which matters for a name that is not ASCII.
            EXPECT_LE(s.name.size(), 16u) << "a name must survive being set on the scanner";
            // The first record stands for the whole memory. Scanners without records are left out
            // here and in the count below, so an empty memory does not pass for a shared one.
            if (!s.memory.empty())
                firsts.insert(std::string(s.memory[0].begin(), s.memory[0].end()));
        }
        EXPECT_EQ(uuids.size(), scanners.size());
        EXPECT_EQ(names.size(), scanners.size());
        EXPECT_EQ(addresses.size(), scanners.size());
        EXPECT_EQ(pins.size(), scanners.size());
        const auto withRecords = std::count_if(scanners.begin(), scanners.end(),
                                               [](const auto& s) { return !s.memory.empty(); });
        EXPECT_EQ(firsts.size(), static_cast<std::size_t>(withRecords)) << count;
    }
}

TEST(DefaultScanners, TheFirstThreeHaveTheirCharacters) {
    const std::vector<sim::ScannerState> s = sim::defaultScanners(3, kClock);
    struct Expected {
        std::size_t stored;
        std::size_t capacityAtLeast;
        int temperatureUnit;
    };
    // The rows follow the order in which defaultScanners returns the scanners. The capacity is a
    // lower bound, the other two values are exact.
    const Expected expected[] = {
        {sim::kBarnScannerStored, 65535, 0},
        {0, 65535, 1},
        {sim::kNearlyFullStored, sim::kNearlyFullCapacity, 0},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(s[i].name);
        EXPECT_EQ(s[i].memory.size(), expected[i].stored);
        EXPECT_GE(s[i].memoryCapacity, expected[i].capacityAtLeast);
        EXPECT_EQ(s[i].temperatureUnit, expected[i].temperatureUnit);
        // The uuid is the Bluetooth address, as the phone names scanners.
        std::string uuid = s[i].uuid;
        // Removing the colons turns a form such as "0A:1B" into "0A1B", which is how hexOf writes
        // the address.
        uuid.erase(std::remove(uuid.begin(), uuid.end(), ':'), uuid.end());
        EXPECT_EQ(hexOf(s[i].btAddress), uuid);
        // Stored records: numbered from 1, oldest first, all before the clock.
        std::int64_t previous = 0;
        for (std::size_t n = 0; n < s[i].memory.size(); ++n) {
            const sim::TagRecord& r = s[i].memory[n];
            ASSERT_EQ(sim::recordNumberOf(r), static_cast<int>(n) + 1);
            // Each byte holds two decimal digits, one in each half: 0x25 gives 2 * 10 + 5 = 25.
            // Bytes 1 to 6 are read as year down to second.
            auto bcd = [&](int at) { return (r[at] >> 4) * 10 + (r[at] & 0x0F); };
            const std::int64_t when =
                sim::clockSecondsOf({bcd(1), bcd(2), bcd(3), bcd(4), bcd(5), bcd(6)});
            ASSERT_GT(when, previous) << "record " << n + 1;
            // Together with the check above, times must rise strictly and stay below the scanner's
            // clock, so two records may not share a second.
            ASSERT_LT(when, s[i].clockSeconds);
            previous = when;
        }
    }
    EXPECT_TRUE(std::any_of(s[1].name.begin(), s[1].name.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the comparison
        // without the cast.
        return static_cast<unsigned char>(c) >= 0x80;
    })) << "one name is not ASCII";
}

TEST(DefaultScannerState, TwoUuidsShareNoAddressPinOrRecords) {
    const sim::ScannerState a = sim::defaultScannerState("SIM-A", "A");
    const sim::ScannerState b = sim::defaultScannerState("SIM-B", "B");
    EXPECT_NE(a.btAddress, b.btAddress);
    EXPECT_NE(a.pinCode, b.pinCode);
    // Equal sizes are required first, so the difference checked next lies in the records and not
    // in their number.
    ASSERT_EQ(a.memory.size(), b.memory.size());
    EXPECT_NE(a.memory, b.memory);
    // The same uuid gives the same scanner, so sessions can be replayed.
    EXPECT_EQ(sim::defaultScannerState("SIM-A", "A").memory, a.memory);
}

// What the app reads from each of the three, over the link.
class DefaultScannersOverTheLink : public sim_test::SimSession {};

TEST_F(DefaultScannersOverTheLink, EachAnswersWithItsOwnDetails) {
    const std::vector<sim::ScannerState> states = sim::defaultScanners(3, kClock);
    for (const sim::ScannerState& state : states)
        radio->addScanner(state);
    // All three scanners are added before the scan, so one scan must find them all.
    scan();
    ASSERT_EQ(foundUuids.size(), 3u);

    BLESender* sender = BLESender::getInstance();
    for (const sim::ScannerState& state : states) {
        SCOPED_TRACE(state.name);
        connect(state.uuid);
        sender->sendGetBTAddress(state.uuid);
        sender->sendGetBTPinCode(state.uuid);
        sender->sendGetDeviceName(state.uuid);
        sender->sendGetFirmwareVersion(state.uuid);
        sender->sendGetLastTagNumber(state.uuid);
        sender->sendGetTemperatureDiaplayUnit(state.uuid);
        // The six requests are only queued above; their replies arrive while this time runs, so
        // info is read afterwards.
        run(0.5f);
        const ScannerInfo& info = *receiver->getScanner(state.uuid);
        EXPECT_EQ(info.btAddress, hexOf(state.btAddress));
        EXPECT_EQ(info.pinCode, state.pinCode);
        EXPECT_EQ(info.deviceName, state.name);
        // The second part is padded to two digits: the bytes 2 and 5 give "2.05", not "2.5".
        char firmware[8];
        std::snprintf(firmware, sizeof firmware, "%d.%02d", state.firmwareVersion[0],
                      state.firmwareVersion[1]);
        EXPECT_EQ(info.firmwareVersion, firmware);
        // Records are numbered from 1 without gaps, so the last number equals the count, and an
        // empty memory answers 0.
        EXPECT_EQ(info.lastTagNumber, static_cast<int>(state.memory.size()));
        EXPECT_EQ(info.temperatureUnit, state.temperatureUnit);
    }
}

}  // namespace
