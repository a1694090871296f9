#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/tag_record.h"

namespace sim {

// Everything a simulated scanner answers from. Tests set it up and read it
// back; requests that change a setting write it.
struct ScannerState {
    std::string name = "RF Scanner";
    std::string uuid = "SIM-0001";
    int scanValue = -60;  // reported with every scan result
    int batteryLevel = 87;
    bool btStatus = true;
    std::array<unsigned char, 6> btAddress{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::string pinCode = "123456";
    bool writeEnable = true;
    // The scanner's clock, seconds since 2000-01-01 00:00:00, at clock time
    // `clockSetAt` of the simulation; it runs on with the simulation.
    std::int64_t clockSeconds = 0;
    double clockSetAt = 0;
    std::array<unsigned char, 4> firmwareVersion{1, 23, 2, 5};  // decimal: 1.23, 2.05
    std::array<unsigned char, 4> hardwareVersion{3, 0, 1, 10};
    bool soundEnable = true;
    int autoOffTime = 60;
    int temperatureUnit = 0;  // 0 Celsius, 1 Fahrenheit
    // Stored records; record n (from 1) is memory[n - 1].
    std::vector<TagRecord> memory;
    std::size_t memoryCapacity = 65535;
};

// Seconds since 2000-01-01 of a calendar time (year as two digits).
std::int64_t clockSecondsOf(const ReadTime& time);
ReadTime readTimeOf(std::int64_t clockSeconds);

}  // namespace sim
