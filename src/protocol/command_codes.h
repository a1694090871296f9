#pragma once

#include <array>

// Command codes of the scanner protocol, both directions, and the fixed
// values the requests carry. Shared by the app and by peers that speak the
// protocol (the simulated scanner).
namespace command_code {

inline constexpr unsigned char kStartMark = 0x3A;
inline constexpr unsigned char kEndMark = 0x23;

// Requests with no data; each reply carries the value.
inline constexpr unsigned char kGetBatteryLevel = 0x01;
inline constexpr unsigned char kGetBTStatus = 0x02;
inline constexpr unsigned char kGetBTAddress = 0x03;
inline constexpr unsigned char kGetBTPinCode = 0x04;
inline constexpr unsigned char kGetLastTagNumber = 0x05;
inline constexpr unsigned char kGetWriteEnable = 0x06;
inline constexpr unsigned char kGetDateAndTime = 0x07;
inline constexpr unsigned char kGetFirmwareVersion = 0x08;
inline constexpr unsigned char kGetHardwareVersion = 0x09;
inline constexpr unsigned char kGetSoundStatus = 0x0A;
inline constexpr unsigned char kGetAutoOffTimer = 0x0B;
inline constexpr unsigned char kGetDeviceName = 0x0C;
inline constexpr unsigned char kGetTemperatureUnit = 0x0D;

// Setting changes; each reply carries one status byte, 0 = success. Every
// reply code from kFirstSetStatus to kSetTemperatureUnit is a status reply.
inline constexpr unsigned char kFirstSetStatus = 0x20;
inline constexpr unsigned char kSetBTPinCode = 0x21;
inline constexpr unsigned char kSetWriteEnable = 0x22;
inline constexpr unsigned char kSetDateAndTime = 0x23;
inline constexpr unsigned char kSetSoundEnable = 0x24;
inline constexpr unsigned char kSetAutoOffTime = 0x25;
inline constexpr unsigned char kSetDeviceName = 0x26;
inline constexpr unsigned char kSetTemperatureUnit = 0x27;

// Stored tag records.
inline constexpr unsigned char kGetOneTag = 0x40;
inline constexpr unsigned char kGetEightTags = 0x41;
inline constexpr unsigned char kEraseAllTags = 0x42;

// Messages the scanner sends on its own.
inline constexpr unsigned char kCheckConnection = 0x70;
inline constexpr unsigned char kBatteryLowWarning = 0x71;
inline constexpr unsigned char kMemoryFullWarning = 0x72;
inline constexpr unsigned char kTagRead = 0x73;
inline constexpr unsigned char kEraseReport = 0x74;

// The confirmation an erase request carries; the scanner erases only when
// the four bytes match, so a garbled frame cannot wipe its memory.
inline constexpr std::array<unsigned char, 4> kEraseConfirmation{0x45, 0x52, 0x41, 0x53};

// The PIN a scanner accepts is exactly this many characters.
inline constexpr int kPinLength = 6;
// A device name is cut to this many bytes when it is set.
inline constexpr int kMaxDeviceNameBytes = 16;
// Tag records per block reply (0x41).
inline constexpr int kTagsPerBlock = 8;

}  // namespace command_code
