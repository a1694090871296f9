"""Reads the spreadsheet export back with openpyxl, a reader that shares no
code with the writer: tag numbers are text, dates are dates, temperatures
and positions are numbers, list columns follow."""
import datetime
import os
import subprocess
import sys
import tempfile

import openpyxl

HEADER = ["Tag type", "Record number", "Tag number", "Date and time", "Longitude",
          "Latitude", "Temperature (°C)", "Temperature (°F)", "Visual ID", "Name"]
WHEN = datetime.datetime(2024, 3, 5, 8, 7, 6)
FIRST = [
    ["FDX-B", None, "000000123456", WHEN, 113.9345678, -22.5, None, None, "0042", "Bella"],
    ["FDX-B", 17, "985123456789", WHEN, 113.9345678, -22.5, 38.5, None, "A-7", None],
    ["FDX-B", 17, "985123456789", WHEN, 113.9345678, -22.5, None, 101.3, "A-7", None],
    ["FDX-A", None, "0A1B2C3D4E", "2024/13/40 00:00:00", 0, 0, None, None, None, None],
]
LOG_HEADER = HEADER[:8] + ["Visual ID", "Name", "List", "Group", "Notes", "Pen"]


def log_row(number, hour, minute, lists):
    when = datetime.datetime(2024, 3, 5, hour, minute, 6)
    return ["FDX-B", None, number, when, 113.9345678, -22.5, None, None] + lists


NORTH = log_row("000000001001", 8, 7, ["0042", "Bella", "Herd North", "North", "lame left", None])
SOUTH = log_row("000000002001", 8, 30, ["S-1", None, "Herd South", "South", None, "7"])
STRANGER = log_row("000000000777", 10, 15, [None] * 6)
LATER = log_row("000000001001", 12, 0, NORTH[8:])
SECOND = [["FDX-B", None, "000985123456", WHEN, 113.9345678, -22.5, None, None, "0042", "Bella"]]


def rows(sheet):
    return [list(row) for row in sheet.iter_rows(values_only=True)]


def same_cell(got, want):
    if isinstance(want, float):
        return isinstance(got, (int, float)) and abs(got - want) < 1e-4
    if isinstance(want, int):
        return isinstance(got, (int, float)) and got == want
    return type(got) is type(want) and got == want


def same(got, expected):
    return len(got) == len(expected) and all(same_cell(a, b) for a, b in zip(got, expected))


def check_sheet(name, sheet, expected, header, failures):
    got = rows(sheet)
    if got[:1] != [header]:
        failures.append(f"{name}: header {got[:1]!r}")
    for i, (row, want) in enumerate(zip(got[1:], expected)):
        if not same(row, want):
            failures.append(f"{name} row {i + 1}: {row!r}\n  expected {want!r}")
    if len(got) - 1 != len(expected):
        failures.append(f"{name}: {len(got) - 1} rows, expected {len(expected)}")
    # The number cells of the tag number column are text, and stay text when edited.
    for row in sheet.iter_rows(min_row=2, min_col=3, max_col=3):
        if row[0].data_type != "s" or row[0].number_format != "@":
            failures.append(f"{name}: tag number cell {row[0].coordinate} is "
                            f"{row[0].data_type}/{row[0].number_format}")


def main():
    writer = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="vantrel-xlsx-") as out:
        subprocess.run([writer, out], check=True)
        book = openpyxl.load_workbook(os.path.join(out, "tags.xlsx"))
        # Cleaned of what a spreadsheet refuses, and unique regardless of case.
        if book.sheetnames != ["Morning_ pen _3_", "morning_ PEN _3_ (2)"]:
            failures.append(f"sheet names {book.sheetnames!r}")
        else:
            check_sheet("first", book.worksheets[0], FIRST, HEADER, failures)
            check_sheet("second", book.worksheets[1], SECOND, HEADER, failures)
            date_cell = book.worksheets[0]["D2"]
            if not date_cell.is_date:
                failures.append(f"date cell format {date_cell.number_format!r}")
        plain = openpyxl.load_workbook(os.path.join(out, "plain.xlsx"))
        check_sheet("plain", plain.worksheets[0], [r[:8] for r in SECOND], HEADER[:8], failures)
        # The log: every read first, then a sheet per session with reads.
        log = openpyxl.load_workbook(os.path.join(out, "log.xlsx"))
        if log.sheetnames != ["All reads", "Morning", "Pen 3"]:
            failures.append(f"log sheet names {log.sheetnames!r}")
        else:
            check_sheet("all reads", log["All reads"], [NORTH, SOUTH, STRANGER, LATER],
                        LOG_HEADER, failures)
            check_sheet("Morning", log["Morning"], [NORTH, SOUTH], LOG_HEADER, failures)
            check_sheet("Pen 3", log["Pen 3"], [STRANGER], LOG_HEADER, failures)
        leftovers = [f for f in os.listdir(out) if not f.endswith(".xlsx")]
        if leftovers:
            failures.append(f"files left beside the exports: {leftovers!r}")

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
