#pragma once

#include <string>

#include "engine/local_time.h"

// Everything known about one scanner, gathered from its replies. One record
// per uuid, owned by BLEReceiver; pages take copies to show.
struct ScannerInfo {
    bool btStatus = false;
    int batteryLevel = 0;
    bool isConnected = false;
    std::string btAddress;
    std::string pinCode;
    int lastTagNumber = 0;
    bool writeEnable = true;
    // "YY/MM/DD\nhh:mm:ss": the scanner's clock, or the phone's local time
    // when the record was made and the clock has not been read yet.
    std::string dateTime;
    std::string firmwareVersion;
    std::string firmwareVersion2;
    std::string hardwareVersion;
    std::string hardwareVersion2;
    bool soundEnable = false;
    int autoOffTime = 255;
    std::string deviceName;
    int temperatureUnit = -1;  // 0 Celsius, 1 Fahrenheit, -1 not read yet
};

// "%02d/%02d/%02d\n%02d:%02d:%02d" of the six values, the form of the
// scanner's clock reply.
std::string formatScannerClock(int year, int month, int day, int hour, int minute, int second);

// A moment of the phone's clock in the clock form, the year as years since 2000.
std::string localClockText(const engine::LocalTime& when);
