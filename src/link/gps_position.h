#pragma once

// The phone's position as the Java side last reported it.
struct GPSPosition {
    double longitude = 0;
    double latitude = 0;
    double positionExtra = 0;  // the third value of the position source
};
