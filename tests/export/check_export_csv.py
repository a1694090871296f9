"""Reads both CSV exports back with Python's csv module, a parser that
shares no code with the writer, and checks every row has six fields."""
import csv
import os
import subprocess
import sys
import tempfile

FIRST = ["FDX-B", "", "000985123456", "2024/03/05 08:07:06", "113.935, 22.5", "999.0C"]
ROWS = [
    FIRST,
    ["FDX-A", "12", "0009851234", "2024/03/05 08:07:06", "113.935, 22.5", "37.5F"],
    ["", "", "000985123456", "2024/03/05 08:07:06", "-1.234e-05, -33.8688", "999.0C"],
    ["FDX-B", "2147483647", "000985123456", "2024/03/05 08:07:06", "113.935, 22.5", ""],
]
HEADER = ["Tag type", "Record number", "Tag number", "Date and time",
          "Longitude, latitude", "Temperature"]


def read(path):
    with open(path, "rb") as f:
        raw = f.read()
    with open(path, newline="", encoding="ascii") as f:
        return raw, list(csv.reader(f, strict=True))


def check(name, rows, expected):
    failures = []
    for i, row in enumerate(rows):
        if len(row) != 6:
            failures.append(f"{name} row {i}: {len(row)} fields: {row!r}")
    if rows != expected:
        failures.append(f"{name}: rows {rows!r}\n  expected {expected!r}")
    return failures


def main():
    writer = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="vantrel-export-") as out:
        subprocess.run([writer, out], check=True)
        failures = []

        raw, rows = read(os.path.join(out, "RFIDMemory.csv"))
        if not raw.startswith(b"\r\n") or raw.endswith(b"\n"):
            failures.append("memory export must begin with a line break and end without one")
        # The leading line break reads as one blank line.
        if rows[:1] != [[]]:
            failures.append(f"memory export starts with {rows[:1]!r}")
        failures += check("memory", rows[1:], ROWS)

        raw, rows = read(os.path.join(out, "RFIDLOG.csv"))
        if raw.endswith(b"\n"):
            failures.append("log export must end without a line break")
        failures += check("log", rows, [HEADER] + ROWS)

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
