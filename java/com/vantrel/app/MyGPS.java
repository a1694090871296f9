package com.vantrel.app;

/** Desktop stand-in for the app's position source. */
public final class MyGPS {
    private MyGPS() {}

    /** A new position of the phone. */
    public static native void getGPS(double latitude, double longitude, double third);
}
