package com.vantrel.app;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * Loads the real native library into this JVM, drives every native entry
 * point and checks every call the native side makes down into Java.
 * The settings live in a fresh temp dir. Exits 1 on the first failed check.
 */
public final class JniBridgeTest {
    private static final MyBluetooth BT = MyBluetooth.instance();

    private JniBridgeTest() {}

    public static void main(String[] args) throws IOException {
        System.loadLibrary("vantrel");

        final Path home = Files.createTempDirectory("vantrel-jvm-");
        try {
            run(home);
        } finally {
            try (Stream<Path> paths = Files.walk(home)) {
                paths.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
            }
        }
        System.out.println("JNI bridge: every check passed");
    }

    private static void run(Path home) {
        NativeDriver.start(home.toString() + "/");
        expect("first scan at start-up", List.of("startScan"), calls());

        // Non-ASCII names cross as real UTF-8: a character beyond U+FFFF and a
        // NUL, which the JNI "modified UTF-8" calls would mangle.
        final String name = "Scanner \uD83D\uDC04 Z\u00FCrich";
        final String nulName = "A\u0000B";
        MyBluetooth.readScanState(name, "uuid-1", -61);
        MyBluetooth.readScanState(nulName, "uuid-2", -70);
        expect("scan results", List.of("found " + name + "|" + utf8Hex(name) + "|uuid-1|-61",
                "found " + nulName + "|410042|uuid-2|-70"), events());

        NativeDriver.connect("uuid-1");
        expect("connect", List.of("ConnectBLE uuid-1"), calls());
        MyBluetooth.readConnState(name, "uuid-1", true);
        expect("connected is told on the next tick", List.of(), events());
        NativeDriver.tick();
        expect("connected", List.of("state " + name + "|uuid-1|1"), events());
        expect("remembered", "uuid-1", NativeDriver.remembered());

        final byte[] battery = {0x3A, 0x01, 0x01, 0x00, 0x00, 0x23};
        final String sentLine = "sendData :0101FFFE# 10 uuid-1 array 10";
        expect("send accepted", true, NativeDriver.send("uuid-1", battery));
        BT.sendResult = false;
        expect("send refused", false, NativeDriver.send("uuid-1", battery));
        BT.throwOnSend = true;
        expect("send that throws fails", false, NativeDriver.send("uuid-1", battery));
        BT.throwOnSend = false;
        BT.sendResult = true;
        expect("sent text frames", List.of(sentLine, sentLine, sentLine), calls());

        MyBluetooth.readDataCallBack(name, "uuid-1", ascii(":0101"));
        MyBluetooth.readDataCallBack(name, "uuid-1", new byte[0]);
        expect("half a frame and an empty piece", List.of(), events());
        MyBluetooth.readDataCallBack(name, "uuid-1", ascii("FFFE#"));
        expect("frame", List.of("frame " + name + "|uuid-1|3A0101FFFE23"), events());
        final String liveTag = ":1173000102030405060708090A0B0C0D0E0FFF00#";
        for (int at = 0; at < liveTag.length(); at += 20) {
            MyBluetooth.readDataCallBack(name, "uuid-1",
                    ascii(liveTag.substring(at, Math.min(at + 20, liveTag.length()))));
        }
        expect("live tag in 20-character pieces",
                List.of("frame " + name + "|uuid-1|3A1173000102030405060708090A0B0C0D0E0FFF0023"),
                events());

        MyGPS.getGPS(52.25, 4.5, 7.0);
        expect("position", "4.5|52.25|7", NativeDriver.gps());

        NativeDriver.disconnect("uuid-1");
        expect("user disconnect", List.of("state |uuid-1|0"), events());
        expect("disconnect", List.of("disConnectBLE uuid-1"), calls());
        expect("forgotten", "", NativeDriver.remembered());
        MyBluetooth.readConnState(name, "uuid-1", false);
        expect("disconnected", List.of("state " + name + "|uuid-1|0"), events());
        expect("scan restarts", List.of("stopScan", "startScan"), calls());

        expect("scanners before power off", 1, NativeDriver.deviceCount());
        MyBluetooth.readBTONState(false);
        expect("scanners after power off", 0, NativeDriver.deviceCount());
        expect("power off", List.of(), calls());
        MyBluetooth.readBTONState(true);
        expect("power on", List.of("startScan"), calls());

        final String file = "/tmp/RFIDLOG \uD83D\uDC04.csv";
        NativeDriver.share(file);
        expect("shared", List.of(file), MainActivity.shared);

        expect("alert signal sent", true, NativeDriver.alertSignal());
        expect("alert signal", List.of(200), MainActivity.vibrations);

        expect("missing class and method", true, NativeDriver.callMissing());
        expect("nothing else called", List.of(), calls());
        expect("nothing else reported", List.of(), events());
    }

    private static List<String> calls() {
        final List<String> taken = new ArrayList<>(BT.calls);
        BT.calls.clear();
        return taken;
    }

    private static List<String> events() {
        final String text = NativeDriver.takeEvents();
        return text.isEmpty() ? List.of() : Arrays.asList(text.split("\n", -1));
    }

    private static byte[] ascii(String text) {
        return text.getBytes(StandardCharsets.US_ASCII);
    }

    private static String utf8Hex(String text) {
        final StringBuilder hex = new StringBuilder();
        for (byte b : text.getBytes(StandardCharsets.UTF_8)) {
            hex.append(String.format("%02X", b & 0xFF));
        }
        return hex.toString();
    }

    private static void expect(String what, Object expected, Object actual) {
        if (!expected.equals(actual)) {
            System.err.println("FAILED " + what + "\n  expected: " + expected + "\n  actual:   " + actual);
            System.exit(1);
        }
        System.out.println("ok " + what);
    }
}
