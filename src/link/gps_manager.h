#pragma once

#include "link/gps_position.h"

// Holds the last position delivered by the Java class MyGPS (native getGPS).
class GPSManager {
  public:
    static GPSManager* getInstance();

    // (0, 0, 0) until the first report.
    GPSPosition getGPSPosition() const;
    // Native entry MyGPS.getGPS(latitude, longitude, third).
    void setGPS(double latitude, double longitude, double third);

  private:
    GPSManager() = default;
    double latitude_ = 0;
    double longitude_ = 0;
    double third_ = 0;
};
