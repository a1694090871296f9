#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/scanner_state.h"

namespace sim {

// A scanner with plausible settings, its clock set to 2024-05-17 13:45:30,
// and three stored records. Its Bluetooth address, PIN and records follow
// from its uuid, so two default scanners never share them.
ScannerState defaultScannerState(const std::string& uuid = "SIM-0001",
                                 const std::string& name = "RF Scanner");

// The scanners a desktop session starts with, each with its own identity:
//   1 "Barn Scanner 1"   about 500 stored records, Celsius
//   2 "Lesegerät Weide"  no stored records, Fahrenheit, sound off
//   3 "Field Reader 3"   memory nearly full, battery low-ish
// Further ones are made up from their number. Every clock is set to
// `clockSeconds` (seconds since 2000-01-01), give or take a few minutes of
// drift; stored records lie in the days before it.
std::vector<ScannerState> defaultScanners(int count, std::int64_t clockSeconds);

// How many records the nearly full scanner can hold, and holds.
inline constexpr std::size_t kNearlyFullCapacity = 1000;
inline constexpr std::size_t kNearlyFullStored = 994;
inline constexpr std::size_t kBarnScannerStored = 497;

}  // namespace sim
