package com.vantrel.app;

import java.util.ArrayList;
import java.util.List;

/** Desktop stand-in for the app's main activity: records what it is asked to share. */
public final class MainActivity {
    /** Paths passed to shareSingleImage, oldest first. */
    public static final List<String> shared = new ArrayList<>();

    private MainActivity() {}

    public static void shareSingleImage(String path) {
        shared.add(path);
    }

    /**
     * Imports the animal list file the user picked (a CSV pairing electronic
     * and visual IDs); the native side shows its report. True when a list
     * was imported.
     */
    public static native boolean importAnimalList(String path);
}
