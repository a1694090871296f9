package com.vantrel.app;

/**
 * Test-only natives (library vantrel_jvm_driver) that make the native side
 * do what the app's pages would: connect, disconnect, send, share. What the
 * link manager reports upwards is recorded there and read with takeEvents.
 */
final class NativeDriver {
    private NativeDriver() {}

    /** Settings in `writableDir`; creates the response handler and link manager. */
    static native void start(String writableDir);

    /** Events since the last call, one per line: found, state, frame. */
    static native String takeEvents();

    /** One engine frame: runs the timers that are due. */
    static native void tick();

    static native void connect(String uuid);

    static native void disconnect(String uuid);

    /** The link manager's send of a byte frame; Java's answer. */
    static native boolean send(String uuid, byte[] frame);

    /** The scanner remembered for reconnection. */
    static native String remembered();

    /** Scanners the link manager knows. */
    static native int deviceCount();

    /** The position as the tag decoder reads it: "longitude|latitude|third". */
    static native String gps();

    /** The main activity's share call, through the bridge. */
    static native void share(String path);

    /** A tag log alert's short signal, through the bridge; whether the call went through. */
    static native boolean alertSignal();

    /** True when calls to a missing class and a missing method both failed quietly. */
    static native boolean callMissing();
}
