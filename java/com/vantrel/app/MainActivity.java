package com.vantrel.app;

import java.util.ArrayList;
import java.util.List;

/** Desktop stand-in for the app's main activity: records what it is asked to share and
 * the alert signals it is asked for. */
public final class MainActivity {
    /** Paths passed to shareSingleImage, oldest first. */
    public static final List<String> shared = new ArrayList<>();

    private MainActivity() {}

    /** Lengths in milliseconds of the short alert signals asked for, oldest first. */
    public static final List<Integer> vibrations = new ArrayList<>();

    public static void shareSingleImage(String path) {
        shared.add(path);
    }

    /** The short signal of a tag log alert (optional on the app's side). */
    public static void vibrate(int milliseconds) {
        vibrations.add(milliseconds);
    }

    /**
     * Imports the animal list file the user picked (a CSV pairing electronic
     * and visual IDs); the native side shows its report. True when a list
     * was imported.
     */
    public static native boolean importAnimalList(String path);
}
