"""`vantrel --export` as a script runs it: a table of (store state, arguments)
-> exit status and file content, the files read back with Python's csv
module and openpyxl, which share no code with the writers."""
import csv
import datetime
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

HEADER = ["Tag type", "Record number", "Tag number", "Date and time",
          "Longitude, latitude", "Temperature"]

VANTREL, STORE_FILL = sys.argv[1], sys.argv[2]
failures = []
outcomes = []


def expect(what, ok, detail=""):
    if not ok:
        failures.append(f"{what}: {detail}")


def fill(data, count, *extra):
    os.makedirs(data, exist_ok=True)
    subprocess.run([STORE_FILL, data, str(count), *extra], check=True)


def export(*args, env=None):
    run = subprocess.run([VANTREL, *args], capture_output=True, text=True, encoding="utf-8",
                         env=env, timeout=120)
    return run.returncode, run.stderr.strip()


def expected_row(n):
    day = 1 + (n - 1) // 100
    time = f"{(n // 3600) % 24:02d}:{(n // 60) % 60:02d}:{n % 60:02d}"
    return ["FDX-B", str(n), f"{n:012d}", f"2024/05/{day:02d} {time}", "8.5, 47.25", "999.0C"]


def at(day, second):
    """Seconds from 2000-01-01 of `second` seconds into May `day` 2024, the
    clock sessions keep; tag n is read n seconds into its day."""
    days = (datetime.date(2024, 5, day) - datetime.date(2000, 1, 1)).days
    return days * 86400 + second


def read_csv(path):
    with open(path, "rb") as f:
        raw = f.read()
    with open(path, newline="", encoding="ascii") as f:
        rows = list(csv.reader(f, strict=True))
    return raw, rows


def check_csv(name, path, numbers):
    raw, rows = read_csv(path)
    expect(name, not raw.endswith(b"\n"), "ends with a line break")
    expect(name, rows[:1] == [HEADER], f"header {rows[:1]!r}")
    body = rows[1:]
    expect(name, all(len(r) == 6 for r in body), "a row without six fields")
    expect(name, body == [expected_row(n) for n in numbers],
           f"{len(body)} rows, first {body[:1]!r}, last {body[-1:]!r}")
    return len(body)


def check_xlsx(name, path, numbers):
    try:
        import openpyxl
    except ImportError:
        print(f"SKIP {name}: python3-openpyxl is not installed")
        return None
    book = openpyxl.load_workbook(path, read_only=True)
    rows = [list(r) for r in book.worksheets[0].iter_rows(values_only=True)]
    expect(name, rows[0][:3] == ["Tag type", "Record number", "Tag number"], f"header {rows[0]!r}")
    body = rows[1:]
    expect(name, [r[1] for r in body] == list(numbers), f"record numbers of {len(body)} rows")
    expect(name, [r[2] for r in body] == [f"{n:012d}" for n in numbers], "tag numbers as text")
    return len(body)


def leftovers(folder):
    return [f for f in os.listdir(folder) if f.startswith(".")]


def table(root):
    data = os.path.join(root, "data")
    out = os.path.join(root, "out")
    os.makedirs(out)

    def case(state, args, status, numbers=None, fmt="csv", message=None, target=None):
        target = target or os.path.join(out, "tags." + fmt)
        code, err = export("--export", target, "--data-dir", data, *args)
        name = f"{state}, {' '.join(args) or 'no options'} -> {fmt}"
        expect(name, code == status, f"exit {code}, expected {status} ({err})")
        if message is not None:
            expect(name, message in err and "\n" not in err, f"stderr {err!r}")
        rows = None
        if numbers is not None and code == 0:
            rows = (check_csv if fmt == "csv" else check_xlsx)(name, target, numbers)
        outcomes.append(f"{name}: exit {code}" + (f", {rows} rows" if rows is not None else "")
                        + (f" ({err})" if err else ""))
        expect(name, not leftovers(os.path.dirname(target)), "a temp file is left")
        return code

    # No store at all, then a store without a log.
    case("no store", [], 4, message="no tag store")
    fill(data, 0)
    case("empty log", [], 3, message="no tags")
    case("empty log", [], 3, fmt="xlsx", message="no tags")
    expect("empty log", not os.listdir(out), "a file was written")

    shutil.rmtree(data)
    fill(data, 1500)
    store = os.path.join(data, "settings.db")
    before = hashlib.sha256(open(store, "rb").read()).hexdigest()
    case("1 500 tags", [], 0, range(1, 1501))
    after = hashlib.sha256(open(store, "rb").read()).hexdigest()
    expect("1 500 tags", before == after, "the export changed the store")
    os.remove(os.path.join(out, "tags.csv"))
    case("1 500 tags", [], 0, range(1, 1501), fmt="xlsx")
    os.remove(os.path.join(out, "tags.xlsx"))
    # 100 tags a day from 1 May: the 10th on is records 901 to 1 500.
    case("1 500 tags", ["--since", "2024-05-10"], 0, range(901, 1501))
    os.remove(os.path.join(out, "tags.csv"))
    case("1 500 tags", ["--since", "2024-05-15"], 0, range(1401, 1501), fmt="xlsx")
    os.remove(os.path.join(out, "tags.xlsx"))
    case("1 500 tags", ["--since", "2024-06-01"], 3, message="no tags since 2024-06-01")

    # An existing file stays without --force and is replaced whole with it.
    existing = os.path.join(out, "tags.csv")
    with open(existing, "w") as f:
        f.write("yesterday")
    case("1 500 tags, FILE exists", [], 5, message="exists")
    with open(existing) as f:
        expect("FILE exists", f.read() == "yesterday", "the file was changed")
    case("1 500 tags, FILE exists", ["--force"], 0, range(1, 1501))

    case("1 500 tags, no sessions", ["--session", "morning", "--force"], 7,
         message='no session named "morning" in the tag store; it keeps no sessions')
    for bad in (["--since", "2024-02-30"], ["--session", ""], ["--lang", "2"]):
        case("1 500 tags", bad, 2)
    case("1 500 tags", [], 2, target=os.path.join(out, "tags.txt"))

    sessions_table(root, out)

    # A folder that cannot be written.
    locked = os.path.join(root, "locked")
    os.makedirs(locked)
    if os.geteuid() == 0:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=1m", "tmpfs", locked],
                                 capture_output=True).returncode == 0
        if not mounted:
            print("SKIP read-only folder: cannot mount a read-only tmpfs here")
    else:
        os.chmod(locked, 0o555)
        mounted = True
    if mounted:
        case("1 500 tags, read-only folder", [], 6, target=os.path.join(locked, "tags.csv"),
             message="cannot write")
        if os.geteuid() == 0:
            subprocess.run(["umount", locked])
        os.chmod(locked, 0o755)

    # A full disk: a tmpfs smaller than the export.
    if os.geteuid() == 0:
        full = os.path.join(root, "full")
        os.makedirs(full)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full],
                          capture_output=True).returncode == 0:
            for fmt in ("csv", "xlsx"):
                case("1 500 tags, full disk", [], 6, fmt=fmt,
                     target=os.path.join(full, "tags." + fmt), message="cannot write")
                expect("full disk", not os.listdir(full), f"left {os.listdir(full)}")
            subprocess.run(["umount", full])
        else:
            print("SKIP full disk: cannot mount a small tmpfs here")
    else:
        print("SKIP full disk: needs root to mount a small tmpfs")

    # Damaged stores.
    os.remove(existing)
    for damage in ("chunks", "file"):
        shutil.rmtree(data)
        fill(data, 50, "--damage", damage)
        case(f"store damaged ({damage})", [], 4, message="tag store")
    expect("damaged store", not os.listdir(out), f"files {os.listdir(out)}")

    # An app logging at the same time: every export is a whole, consecutive
    # prefix of the growing log, and the writer never fails.
    shutil.rmtree(data)
    os.makedirs(data)
    writer = subprocess.Popen([STORE_FILL, data, "300", "--keep-appending", "3"],
                              stdout=subprocess.PIPE, text=True)
    expect("app logging", writer.stdout.readline().strip() == "ready", "writer not ready")
    seen = []
    for i in range(5):
        target = os.path.join(out, f"live{i}.csv")
        code, err = export("--export", target, "--data-dir", data)
        expect(f"app logging, export {i}", code == 0, f"exit {code} ({err})")
        if code == 0:
            _, rows = read_csv(target)
            n = len(rows) - 1
            seen.append(n)
            expect(f"app logging, export {i}", rows[1:] == [expected_row(k) for k in range(1, n + 1)],
                   f"{n} rows not records 1..{n}")
    final = int(writer.stdout.readline().strip() or 0)
    expect("app logging", writer.wait() == 0, "the writer failed")
    expect("app logging", seen and seen[0] >= 300 and seen == sorted(seen) and seen[-1] <= final,
           f"rows {seen}, final log {final}")
    outcomes.append(f"app logging at the same time: exports of {seen} rows, log grew to {final}")


def sessions_table(root, out):
    """Sessions narrow the export to the reads inside their windows: start
    included, end not; a running one reaches to now; a name several sessions
    share takes them all; --since narrows further."""
    data = os.path.join(root, "data-sessions")
    fill(data, 1500,
         "--session", f"{at(3, 0)}:{at(4, 0)}:weighing",       # all of day 3: 201..300
         "--session", f"{at(7, 650)}:{at(7, 700)}:weighing",   # 650..699
         "--session", f"{at(20, 0)}:{at(21, 0)}:June count",   # no reads in it
         "--session", f"{at(14, 1350)}:0:Entwurmung Süd")      # running: 1350..1500

    def case(args, status, numbers=None, fmt="csv", message=None):
        target = os.path.join(out, "session." + fmt)
        code, err = export("--export", target, "--data-dir", data, *args)
        name = f"sessions, {' '.join(args)} -> {fmt}"
        expect(name, code == status, f"exit {code}, expected {status} ({err})")
        if message is not None:
            expect(name, message in err and "\n" not in err, f"stderr {err!r}")
        rows = None
        if code == 0:
            rows = (check_csv if fmt == "csv" else check_xlsx)(name, target, numbers)
            os.remove(target)
        else:
            expect(name, not os.path.exists(target), "a file was written")
        outcomes.append(f"{name}: exit {code}" + (f", {rows} rows" if rows is not None else "")
                        + (f" ({err})" if err else ""))

    weighing = [*range(201, 301), *range(650, 700)]
    case(["--session", "weighing"], 0, weighing)
    case(["--session", "weighing"], 0, weighing, fmt="xlsx")
    case(["--session", "weighing", "--since", "2024-05-05"], 0, range(650, 700), fmt="xlsx")
    case(["--session=Entwurmung Süd"], 0, range(1350, 1501))
    case(["--session", "Entwurmung Süd", "--since", "2024-05-15"], 0, range(1401, 1501))
    case(["--session", "weighing", "--since", "2024-05-08"], 3,
         message='no tags in session "weighing" since 2024-05-08')
    case(["--session", "June count"], 3, message='no tags in session "June count"')
    case(["--session", "Weighing"], 7,
         message='no session named "Weighing" in the tag store; its sessions: '
                 '"weighing", "June count", "Entwurmung Süd"')


def main():
    with tempfile.TemporaryDirectory(prefix="vantrel-export-cli-") as root:
        try:
            table(root)
        finally:
            for name in ("locked", "full"):
                path = os.path.join(root, name)
                if os.path.isdir(path):
                    os.chmod(path, 0o755)
    for line in outcomes:
        print(line)
    for failure in failures:
        print("FAIL", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
