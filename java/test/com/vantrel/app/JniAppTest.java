package com.vantrel.app;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * The whole app started through the phone library in this JVM, headless:
 * a scan result, a connection from the scanner's row, a live tag in
 * 20-character pieces, its row on the log, its 120 bytes in the stored log
 * and in the exported file that the app hands to the share method, and an
 * animal list imported through the main activity's native. All of
 * the scanner's side goes through the Java stand-ins. Exits 1 on the
 * first failed check. Argument: the app's resource folder.
 */
public final class JniAppTest {
    private static final MyBluetooth BT = MyBluetooth.instance();
    private static final String NAME = "Barn Scanner 1";
    private static final String UUID = "D4:36:39:8A:12:01";

    private JniAppTest() {}

    public static void main(String[] args) throws IOException {
        System.loadLibrary("vantrel");
        final Path home = Files.createTempDirectory("vantrel-jvm-app-");
        try {
            run(home, args[0]);
        } finally {
            try (Stream<Path> paths = Files.walk(home)) {
                paths.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
            }
        }
        System.out.println("JNI app: every check passed");
    }

    private static void run(Path home, String resources) throws IOException {
        expect("launch", true, AppDriver.launch(home.toString() + "/", resources));
        // The pages are made one second after start.
        AppDriver.frames(45);
        expect("the app scans from the start", true, BT.calls.contains("startScan"));
        BT.calls.clear();

        MyBluetooth.readScanState(NAME, UUID, -58);
        AppDriver.frames(2);
        expect("scanner tab", true, AppDriver.click("Btn_Reader"));
        AppDriver.frames(2);
        expect("the scanner's row", NAME, AppDriver.texts("Text_2"));
        expect("connect button", true, AppDriver.click("Btn_Connect"));
        expect("connect asked of Java", true, BT.calls.contains("ConnectBLE " + UUID));

        MyBluetooth.readConnState(NAME, UUID, true);
        AppDriver.frames(3);
        expect("the scanner's row alone", NAME, AppDriver.texts("Text_2"));

        // FDX-B, read 2024-05-17 13:45:30, record 5, tag number 123456.
        final int[] record = {0x01, 0x24, 0x05, 0x17, 0x13, 0x45, 0x30, 0x00, 0x05,
                              0x00, 0x00, 0x01, 0xE2, 0x40, 0x00, 0x00};
        final String frame = textFrame(0x73, record);
        for (int at = 0; at < frame.length(); at += 20) {
            MyBluetooth.readDataCallBack(NAME, UUID,
                    frame.substring(at, Math.min(at + 20, frame.length()))
                            .getBytes(StandardCharsets.US_ASCII));
        }
        AppDriver.frames(3);
        expect("log tab", true, AppDriver.click("Btn_LOG"));
        AppDriver.frames(3);
        expect("a new row on the log", "000000123456", AppDriver.texts("Text_digit"));
        expect("its record in the stored log", 120, AppDriver.storedLogBytes());

        MainActivity.shared.clear();
        expect("export button", true, AppDriver.click("Btn_send"));
        AppDriver.frames(2);
        expect("the CSV choice", true, AppDriver.click("Btn_ExportCsv"));
        AppDriver.frames(2);
        expect("one file shared", 1, MainActivity.shared.size());
        final List<String> lines = new ArrayList<>();
        for (String line : Files.readString(Path.of(MainActivity.shared.get(0)),
                StandardCharsets.US_ASCII).split("\r\n", -1)) {
            if (line.startsWith("FDX")) {
                lines.add(line);
            }
        }
        expect("the exported row", 1, lines.size());
        expect("the exported row's number and time", true,
                lines.get(0).startsWith("FDX-B,5,000000123456,2024/05/17 13:45:30,"));

        // The file the Java side's picker chose: an animal list with the
        // tag in its 15-digit form and a line without a tag.
        final Path list = home.resolve("Herd North.csv");
        Files.writeString(list, "EID;Visual ID;Name\n982 000000123456;0042;Bella\n;0043;Clara\n",
                StandardCharsets.UTF_8);
        expect("the list imported", true, MainActivity.importAnimalList(list.toString()));
        AppDriver.frames(2);
        expect("its report", "1 animal imported into the list \u201cHerd North\u201d.\n"
                + "1 line skipped:\nline 3: no tag number", AppDriver.texts("Text_2"));
        expect("the report's OK", true, AppDriver.click("Btn_Cancel"));
        AppDriver.frames(2);
        expect("a file that is no list", false,
                MainActivity.importAnimalList(home.resolve("missing.csv").toString()));
        AppDriver.frames(2);
        expect("the refusal's OK", true, AppDriver.click("Btn_Cancel"));
    }

    /** ':' L code data checksum '#' in hex, the checksum as the scanner makes it. */
    private static String textFrame(int code, int[] data) {
        final StringBuilder text = new StringBuilder(":");
        int sum = data.length + 1 + code;
        text.append(String.format("%02X%02X", data.length + 1, code));
        for (int b : data) {
            text.append(String.format("%02X", b));
            sum += b;
        }
        text.append(String.format("%04X", (0x10000 - (sum & 0xFFFF)) & 0xFFFF));
        return text.append('#').toString();
    }

    private static void expect(String what, Object expected, Object actual) {
        if (!expected.equals(actual)) {
            System.err.println("FAILED " + what + "\n  expected: " + expected + "\n  actual:   " + actual);
            System.exit(1);
        }
        System.out.println("ok " + what);
    }
}
