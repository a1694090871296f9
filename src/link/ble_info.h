#pragma once

#include <string>

// One scanner as the Java side reported it.
struct BLEInfo {
    static constexpr int kFound = 1;
    static constexpr int kConnected = 3;
    static constexpr int kDisconnected = 5;
    // The scan value of an entry made from a connection report.
    static constexpr int kValueFromConnection = 999;

    std::string name;
    std::string uuid;
    int scanValue = 0;
    int state = kFound;
};
