#!/usr/bin/python3
"""monread --csv against the usual tools, on one CSV of de_DE amounts, side by side in one run.

    cmake --build build --target monread
    /usr/bin/python3 bench/csv_tools.py --build build --rows 2000000 --out csv_tools.json

The table has four columns, id,date,amount,note, with the amount written as de_DE writes it
(«-1.234,56 €», quoted for its comma). Each tool is its own process, started the same way, and
reads the amount column into numbers:

- monread: `monread --locale de_DE.UTF-8 --csv -c amount NLMNLEUR FILE`, the table with its
  added amount_value column to /dev/null; once with -j 1 and once on every core (its default
  for a file this size)
- pandas: read_csv, then str.replace of the symbol, the group separator and the comma, then
  to_numeric; the numbers stay in memory
- csv module: csv.reader and a replace chain per field, float(); the numbers stay in memory
- Babel: csv.reader and babel.numbers.parse_decimal(locale="de_DE") after the symbol is cut off
  (only when python3-babel is installed)
- awk: fields split at the quote, gsub of the symbol, the dots and the comma, the row to /dev/null

Before the timed rounds every tool runs once with its numbers summed (in cents); a tool whose
sum differs from the one the file was written with is reported and not timed. The rounds are
interleaved (one run of each tool per round) so that a change in the machine's load falls on all
of them; CPU seconds (user + system of the process) and wall-clock seconds are the medians.
"""

import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PYTHON = "/usr/bin/python3"

# Each Python tool prints the sum of its amounts in cents when asked (argv[2] == "sum").
PANDAS = r"""
import sys
import pandas as pd
frame = pd.read_csv(sys.argv[1], dtype={"amount": str})
text = (frame["amount"].str.replace(" €", "", regex=False)
        .str.replace(".", "", regex=False).str.replace(",", ".", regex=False))
values = pd.to_numeric(text)
if sys.argv[2] == "sum":
    print(int((values * 100).round().astype("int64").sum()))
"""

CSV_MODULE = r"""
import csv, sys
values = []
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = csv.reader(f)
    column = next(rows).index("amount")
    for row in rows:
        values.append(float(row[column].replace(" €", "").replace(".", "").replace(",", ".")))
if sys.argv[2] == "sum":
    print(sum(round(v * 100) for v in values))
"""

BABEL = r"""
import csv, sys
from babel.numbers import parse_decimal
values = []
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = csv.reader(f)
    column = next(rows).index("amount")
    for row in rows:
        values.append(parse_decimal(row[column].replace(" €", ""), locale="de_DE"))
if sys.argv[2] == "sum":
    print(int(sum(values) * 100))
"""

# Split at the quote: the amount is the only quoted field, so it is $2.
AWK = r"""BEGIN { FS = "\"" } NR > 1 { v = $2; gsub(/ €/, "", v); gsub(/\./, "", v); sub(/,/, ".", v); print $1 v $3 }"""


def have_babel():
    return subprocess.run([PYTHON, "-c", "import babel.numbers"], capture_output=True).returncode == 0


def tools(monread_path, csv_file):
    monread = [monread_path, "--locale", "de_DE.UTF-8", "--csv",
               "-c", "amount", "NLMNLEUR", csv_file]
    # monread reads a file of 2 MiB or more on every core unless told otherwise; every other
    # tool here reads on one, so both are shown.
    found = [
        ("monread --csv -j 1", monread[:1] + ["-j", "1"] + monread[1:], "table"),
        ("monread --csv (every core)", monread, "table"),
        ("pandas read_csv + str.replace + to_numeric", [PYTHON, "-c", PANDAS, csv_file], "python"),
        ("Python csv + replace chain", [PYTHON, "-c", CSV_MODULE, csv_file], "python"),
    ]
    if have_babel():
        found.append(("Python csv + Babel parse_decimal", [PYTHON, "-c", BABEL, csv_file], "python"))
    found.append(("awk gsub", ["awk", AWK, csv_file], "rows"))
    return found


def write_table(path, rows, seed=7):
    """The CSV, and the sum of its amounts in cents."""
    rng = random.Random(seed)
    total = 0
    with open(path, "w", encoding="utf-8") as f:
        f.write("id,date,amount,note\n")
        for i in range(rows):
            magnitude = rng.randint(1, 9)
            cents = max(1, int(rng.random() * 10 ** magnitude))
            if rng.random() < 0.3:
                cents = -cents
            total += cents
            whole = format(abs(cents) // 100, ",").replace(",", ".")
            text = "%s%s,%02d €" % ("-" if cents < 0 else "", whole, abs(cents) % 100)
            f.write('%d,2026-%02d-%02d,"%s",row %d\n' % (i, 1 + i % 12, 1 + i % 28, text, i % 97))
    return total


def table_sum(text, column):
    """Sum in cents of one column of monread's or awk's table (the amount written as a number)."""
    import csv
    import io
    rows = csv.reader(io.StringIO(text))
    if column is None:
        return sum(round(float(row[2]) * 100) for row in rows if row)
    header = next(rows)
    at = header.index(column)
    return sum(round(float(row[at]) * 100) for row in rows if row)


def checked_sum(name, command, kind):
    if kind == "python":
        out = subprocess.run(command + ["sum"], capture_output=True, text=True, check=True).stdout
        return int(out.strip())
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    if kind == "table":
        return table_sum(out, "amount_value")  # monread adds the value column
    return table_sum(out, None)  # awk's rows have no header


def timed(command, kind):
    """(CPU seconds, wall-clock seconds) of one run, its output to /dev/null."""
    argv = command + ["time"] if kind == "python" else command
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(argv, stdout=null, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError("%s exited with %d" % (argv[0], process.returncode))
    return usage.ru_utime + usage.ru_stime, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--monread", help="the monread to run (default: BUILD/bin/monread)")
    parser.add_argument("--rows", type=int, default=2_000_000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--out", required=True, help="the JSON file to write")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        csv_file = os.path.join(folder, "amounts.csv")
        expected = write_table(csv_file, args.rows)
        size = os.path.getsize(csv_file)
        results = []
        runnable = []
        monread = args.monread or str(Path(args.build) / "bin" / "monread")
        for name, command, kind in tools(monread, csv_file):
            try:
                got = checked_sum(name, command, kind)
            except (subprocess.CalledProcessError, ValueError, IndexError) as error:
                got, problem = None, str(error).splitlines()[0]
            else:
                problem = None if got == expected else "sum %d, expected %d" % (got, expected)
            # The command as run, the table's name left out; a Python tool's program in full.
            entry = {"tool": name, "command": command[:-1], "sum_cents": got, "correct": problem is None}
            if problem:
                entry["problem"] = problem
                print("%s: not timed (%s)" % (name, problem), file=sys.stderr)
            else:
                runnable.append((entry, command, kind, [], []))
            results.append(entry)
        for _ in range(args.rounds):
            for entry, command, kind, cpu, wall in runnable:
                c, w = timed(command, kind)
                cpu.append(c)
                wall.append(w)
        for entry, _, _, cpu, wall in runnable:
            entry["cpu_seconds"] = statistics.median(cpu)
            entry["wall_seconds"] = statistics.median(wall)
            entry["rows_per_cpu_second"] = args.rows / entry["cpu_seconds"]
            entry["rows_per_second"] = args.rows / entry["wall_seconds"]
            entry["rounds_cpu_seconds"] = cpu
            entry["rounds_wall_seconds"] = wall

    report = {"rows": args.rows, "bytes": size, "rounds": args.rounds,
              "locale": "de_DE.UTF-8", "sum_cents": expected, "tools": results}
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(report, f, indent=1)
    for entry in results:
        if "cpu_seconds" in entry:
            print("%-45s %7.2f s CPU %7.2f s wall %6.2f M rows/CPU s" % (
                entry["tool"], entry["cpu_seconds"], entry["wall_seconds"],
                entry["rows_per_cpu_second"] / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main())
