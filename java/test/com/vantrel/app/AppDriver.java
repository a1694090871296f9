package com.vantrel.app;

/**
 * Test-only natives for the whole-app JVM test: the phone platform's part
 * (surface and frames) and the user's finger. Everything else the test
 * does through the Java stand-ins.
 */
final class AppDriver {
    private AppDriver() {}

    /** Settings in `writableDir`, resources from `resourceDir`, a 720 x 1280 surface, then the launch. */
    static native boolean launch(String writableDir, String resourceDir);

    /** `count` frames of 1/30 s. */
    static native void frames(int count);

    /** A click on the first visible node of that name (or the first clickable widget inside it). */
    static native boolean click(String name);

    /** The strings of the visible text labels of that name, one per line, in drawing order. */
    static native String texts(String name);

    /** Bytes of the stored tag log. */
    static native int storedLogBytes();
}
