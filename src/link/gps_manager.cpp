/*
 * Keeps one process-wide position, overwritten by each report from Java and handed out as a copy;
 * the argument order is latitude first, GPSPosition's longitude first.
 */
#include "link/gps_manager.h"

#include "link/java_bindings.h"

GPSManager* GPSManager::getInstance() {
    static GPSManager* instance = [] {
        registerLinkJavaBindings();
        return new GPSManager();
    }();
    return instance;
}

GPSPosition GPSManager::getGPSPosition() const {
    return GPSPosition{longitude_, latitude_, third_};
}

void GPSManager::setGPS(double latitude, double longitude, double third) {
    latitude_ = latitude;
    longitude_ = longitude;
    third_ = third;
}
