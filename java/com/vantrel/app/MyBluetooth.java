package com.vantrel.app;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * Desktop stand-in for the app's Bluetooth LE class. It does no radio work:
 * every call the native side makes is recorded, and sendData answers what
 * the test asks for. The native methods are the library's entry points.
 */
public final class MyBluetooth {
    private static final MyBluetooth INSTANCE = new MyBluetooth();

    /** Calls made by the native side, one line each, oldest first. */
    public final List<String> calls = new ArrayList<>();
    /** What sendData answers. */
    public boolean sendResult = true;
    /** When set, sendData throws instead of answering. */
    public boolean throwOnSend = false;

    private MyBluetooth() {}

    /** The object the native side calls its instance methods on. */
    public static Object getMyBluetooth() {
        return INSTANCE;
    }

    public static MyBluetooth instance() {
        return INSTANCE;
    }

    public void startScan() {
        calls.add("startScan");
    }

    public void stopScan() {
        calls.add("stopScan");
    }

    public void ConnectBLE(String uuid) {
        calls.add("ConnectBLE " + uuid);
    }

    public void disConnectBLE(String uuid) {
        calls.add("disConnectBLE " + uuid);
    }

    public boolean sendData(byte[] data, int len, String uuid) {
        calls.add("sendData " + new String(data, 0, len, StandardCharsets.US_ASCII) + " " + len
                + " " + uuid + " array " + data.length);
        if (throwOnSend) {
            throw new IllegalStateException("link lost while sending");
        }
        return sendResult;
    }

    /** A scan found a scanner. */
    public static native void readScanState(String name, String uuid, int value);

    /** A scanner connected or disconnected. */
    public static native void readConnState(String name, String uuid, boolean connected);

    /** A piece of text received from a scanner. */
    public static native void readDataCallBack(String name, String uuid, byte[] data);

    /** The phone's Bluetooth was switched on or off. */
    public static native void readBTONState(boolean on);
}
