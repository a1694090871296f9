/*
 * Builds the starting state of simulated scanners, deriving address, PIN, clock drift and stored
 * tags from a seed taken from the uuid, so the same uuid and clock give the same scanner again.
 * defaultScannerState makes one with a fixed clock and three records; defaultScanners takes the
 * first few from a table, computes the rest from their index, and has pastReads fill their
 * memories. Records are drawn from a TagGenerator one at a time in memory order, which
 * SimulatedScanner relies on when it continues the sequence.
 */
#include "sim/default_scanners.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "sim/tag_generator.h"

namespace sim {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kHour = 3600;

// The four seed bytes go in highest first: seed 0x01020304 gives 00:1A:01:02:03:04.
std::array<unsigned char, 6> addressOf(std::uint32_t seed) {
    // 00:1A is the vendor part every scanner of the simulated make shares.
    return {0x00,
            0x1A,
            static_cast<unsigned char>(seed >> 24),
            static_cast<unsigned char>(seed >> 16),
            static_cast<unsigned char>(seed >> 8),
            static_cast<unsigned char>(seed)};
}

// A uuid written as a Bluetooth address ("D4:36:39:8A:12:01", as the phone
// names scanners) is the scanner's address; any other uuid gets one made up
// from its seed.
std::array<unsigned char, 6> addressFor(const std::string& uuid) {
    std::array<unsigned int, 6> parts{};
    // `tail` catches anything after the sixth pair: sscanf then returns 7 rather than 6, and the
    // uuid is not taken as an address.
    char tail = 0;
    if (uuid.size() == 17 &&
        std::sscanf(uuid.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &parts[0], &parts[1], &parts[2],
                    &parts[3], &parts[4], &parts[5], &tail) == 6) {
        std::array<unsigned char, 6> address{};
        for (std::size_t i = 0; i < parts.size(); ++i)
            address[i] = static_cast<unsigned char>(parts[i]);
        return address;
    }
    return addressOf(seedOf(uuid));
}

// The remainder keeps the result between 100000 and 999999, so it has six digits without padding:
// seed 80 gives 100010.
std::string pinOf(std::uint32_t seed) {
    return std::to_string(100000 + (seed >> 3) % 900000);
}

// `count` records read by the scanner's own herd over the `days` days
// before `end`, during working hours, oldest first, numbered from 1.
std::vector<TagRecord> pastReads(TagGenerator& tags, std::size_t count, std::int64_t end,
                                 int days) {
    std::vector<TagRecord> records;
    records.reserve(count);
    if (count == 0)
        return records;
    // Whole days are counted back from the midnight that starts the day of `end`, so the last
    // working day used is the one before it and no record is later than `end`.
    const std::int64_t firstDay = (end / kDay - days) * kDay;
    const std::int64_t workday = 10 * kHour;  // 07:00 to 17:00
    // Working hours are laid end to end as one span, then cut back into days below. With 497
    // records over 14 days the span is 504000 seconds; record index 36 gets offset 36507, which is
    // day 1 and 507 seconds past 07:00, or 07:08:27.
    const std::int64_t span = static_cast<std::int64_t>(days) * workday;
    for (std::size_t i = 0; i < count; ++i) {
        // Spread evenly over the working hours, at least a second apart.
        const std::int64_t offset =
            span * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(count);
        const std::int64_t moment =
            firstDay + (offset / workday) * kDay + 7 * kHour + offset % workday;
        TagRecord record = tags.next(readTimeOf(moment));
        // Numbers start at 1 to match the rule that record n sits at memory[n - 1].
        setRecordNumber(record, static_cast<int>(i) + 1);
        records.push_back(record);
    }
    return records;
}

}  // namespace

ScannerState defaultScannerState(const std::string& uuid, const std::string& name) {
    ScannerState state;
    state.uuid = uuid;
    state.name = name;
    const std::uint32_t seed = seedOf(uuid);
    state.btAddress = addressFor(uuid);
    state.pinCode = pinOf(seed);
    state.clockSeconds = clockSecondsOf({24, 5, 17, 13, 45, 30});
    TagGenerator tags(seed);
    // The three records are read at 09:31, 09:32 and 09:33, well before the clock's 13:45:30.
    const std::int64_t morning = clockSecondsOf({24, 5, 17, 9, 30, 0});
    for (int n = 1; n <= 3; ++n) {
        TagRecord record = tags.next(readTimeOf(morning + std::int64_t{60} * n));
        setRecordNumber(record, n);
        state.memory.push_back(record);
    }
    return state;
}

std::vector<ScannerState> defaultScanners(int count, std::int64_t clockSeconds) {
    // One scanner's settings before its identity is derived. `uuid` and `name` are borrowed
    // pointers, so the text they point to must outlive the copy into ScannerState.
    struct Character {
        const char* uuid;
        const char* name;
        int scanValue;
        int batteryLevel;
        std::array<unsigned char, 4> firmware;
        std::array<unsigned char, 4> hardware;
        bool sound;
        int autoOffTime;
        int temperatureUnit;
        std::size_t capacity;
        std::size_t stored;
        int days;  // the stored records lie in these days before the clock
    };
    static const Character kCharacters[] = {
        {"D4:36:39:8A:12:01",
         "Barn Scanner 1",
         -58,
         87,
         {1, 23, 2, 5},
         {3, 0, 1, 10},
         true,
         60,
         0,
         65535,
         kBarnScannerStored,
         14},
        {"D4:36:39:8A:5C:17",
         "Lesegerät Weide",
         -71,
         64,
         {1, 30, 2, 7},
         {3, 1, 1, 12},
         false,
         120,
         1,
         65535,
         0,
         14},
        {"D4:36:39:8B:07:E3",
         "Field Reader 3",
         -83,
         31,
         {1, 18, 2, 1},
         {2, 4, 1, 8},
         true,
         30,
         0,
         kNearlyFullCapacity,
         kNearlyFullStored,
         30},
    };
    std::vector<ScannerState> scanners;
    // A negative count is treated as 0 and gives an empty list.
    for (int i = 0; i < std::max(count, 0); ++i) {
        Character c{};
        // For a computed scanner c.uuid points into this buffer, so it has to stay in scope until
        // state.uuid has copied the text.
        char uuid[24];
        std::string name;
        if (i < static_cast<int>(std::size(kCharacters))) {
            c = kCharacters[i];
            name = c.name;
        } else {
            // The index fills the last two address bytes, so computed uuids stay distinct up to
            // index 65535; index 3 gives D4:36:39:8C:00:03 and the name "Scanner 4".
            std::snprintf(uuid, sizeof uuid, "D4:36:39:8C:%02X:%02X", (i >> 8) & 0xFF, i & 0xFF);
            name = "Scanner " + std::to_string(i + 1);
            // The remainders vary the values within limits: scan value -60 to -94, battery 40 to
            // 99, 0 to 39 stored records. Index 3 gets -81, 79 and 33.
            c = {uuid,
                 nullptr,
                 -60 - (i * 7) % 35,
                 40 + (i * 13) % 60,
                 {1, static_cast<unsigned char>(20 + i % 10), 2, 3},
                 {3, 0, 1, 10},
                 true,
                 60,
                 0,
                 65535,
                 static_cast<std::size_t>(i * 11 % 40),
                 14};
        }
        ScannerState state;
        state.uuid = c.uuid;
        state.name = name;
        state.scanValue = c.scanValue;
        state.batteryLevel = c.batteryLevel;
        state.firmwareVersion = c.firmware;
        state.hardwareVersion = c.hardware;
        state.soundEnable = c.sound;
        state.autoOffTime = c.autoOffTime;
        state.temperatureUnit = c.temperatureUnit;
        state.memoryCapacity = c.capacity;
        const std::uint32_t seed = seedOf(state.uuid);
        state.btAddress = addressFor(state.uuid);
        // The first scanner has a fixed PIN, whatever its uuid; the others get one from their
        // seed.
        state.pinCode = i == 0 ? "123456" : pinOf(seed);
        // Scanner clocks drift: up to four minutes either way.
        state.clockSeconds = clockSeconds + static_cast<std::int64_t>(seed % 481) - 240;
        // SimulatedScanner seeds its own generator from the same uuid and skips one tag for each
        // stored record, so exactly one tag may be drawn here per record.
        TagGenerator tags(seed);
        state.memory = pastReads(tags, c.stored, state.clockSeconds, c.days);
        scanners.push_back(std::move(state));
    }
    return scanners;
}

}  // namespace sim
