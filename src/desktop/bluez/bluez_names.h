#pragma once

// The names BlueZ uses on D-Bus, shared by the client and the mock so the two
// cannot drift apart on a spelling.
namespace bluez {

inline constexpr const char* kService = "org.bluez";
inline constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
inline constexpr const char* kDeviceInterface = "org.bluez.Device1";
inline constexpr const char* kGattServiceInterface = "org.bluez.GattService1";
inline constexpr const char* kGattCharacteristicInterface = "org.bluez.GattCharacteristic1";
inline constexpr const char* kObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// The common BLE serial service: the scanner listens on one characteristic
// and talks on the other.
inline constexpr const char* kDefaultGattService = "6e400001-b5a3-f393-e0a9-e50e24dcca9e";
inline constexpr const char* kDefaultGattWrite = "6e400002-b5a3-f393-e0a9-e50e24dcca9e";
inline constexpr const char* kDefaultGattNotify = "6e400003-b5a3-f393-e0a9-e50e24dcca9e";

// ATT header bytes a write or notification carries besides its payload.
inline constexpr int kAttOverhead = 3;
// Payload of the smallest LE link (MTU 23), used when BlueZ reports no MTU.
inline constexpr int kDefaultPayload = 20;

}  // namespace bluez
