#!/usr/bin/python3
"""bench/csv_tools.py on a small table: every tool it compares reads the same total.

    test_csv_tools.py CSV_TOOLS MONREAD

A tool whose total is wrong is left out of the benchmark's chart, so a command that stopped
working (a renamed column, a changed flag) would otherwise only make the chart shorter. Nothing
is timed for a verdict here. Writes only into a temporary folder of its own.
"""

import json
import os
import subprocess
import sys
import tempfile


def main(script, monread):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "csv_tools.json")
        done = subprocess.run(["/usr/bin/python3", script, "--monread", monread, "--rows", "3000",
                               "--rounds", "1", "--out", out], capture_output=True, text=True,
                              env=dict(os.environ, TMPDIR=folder))
        if done.returncode != 0:
            print("FAIL csv_tools.py: exit %d\n%s" % (done.returncode, done.stderr))
            return 1
        with open(out, encoding="utf-8") as f:
            report = json.load(f)
    failures = []
    names = [t["tool"] for t in report["tools"]]
    for expected in ("monread --csv -j 1", "monread --csv (every core)",
                     "pandas read_csv + str.replace + to_numeric", "Python csv + replace chain", "awk gsub"):
        if expected not in names:
            failures.append("no tool %r among %s" % (expected, names))
    for tool in report["tools"]:
        if not tool["correct"]:
            failures.append("%s: %s" % (tool["tool"], tool.get("problem")))
        elif not (tool["cpu_seconds"] >= 0 and tool["wall_seconds"] > 0):
            failures.append("%s: no times (%r, %r)" % (tool["tool"], tool.get("cpu_seconds"),
                                                        tool.get("wall_seconds")))
    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print("ok: %d tools, each total %d cents" % (len(names), report["sum_cents"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
