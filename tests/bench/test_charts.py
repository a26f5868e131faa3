#!/usr/bin/python3
"""make_charts.py on a small run: every chart a PNG, and a bad run refused with no chart left.

    test_charts.py MAKE_CHARTS SMALL_RUN_JSON

Exit 77 when matplotlib is missing (the test is then skipped). Everything is written into a
temporary folder of this test's own; the committed charts are not touched. MPLCONFIGDIR points
there too, so matplotlib keeps no cache outside it.
"""

import copy
import json
import os
import re
import subprocess
import sys
import tempfile

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHARTS = ["read_time.png", "csv_tools.png", "monread_jobs.png", "instructions.png"]


def run_script(script, source, out, env):
    return subprocess.run(["/usr/bin/python3", script, source, out],
                          capture_output=True, text=True, env=env)


def drop(run, *path):
    """A copy of the run with the field at path removed."""
    run = copy.deepcopy(run)
    where = run
    for key in path[:-1]:
        where = where[key]
    del where[path[-1]]
    return run


def replace(run, value, *path):
    run = copy.deepcopy(run)
    where = run
    for key in path[:-1]:
        where = where[key]
    where[path[-1]] = value
    return run


def main(script, fixture):
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print("skipped: matplotlib is missing (package python3-matplotlib)")
        return 77
    with open(fixture, encoding="utf-8") as f:
        text = f.read()
    good = json.loads(text)
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, MPLCONFIGDIR=os.path.join(folder, "mpl"), MPLBACKEND="Agg")

        # The whole run: every chart written, each a non-empty PNG.
        out = os.path.join(folder, "good")
        done = run_script(script, fixture, out, env)
        if done.returncode != 0:
            failures.append("good run: exit %d: %s" % (done.returncode, done.stderr.strip()))
        for name in CHARTS:
            path = os.path.join(out, name)
            if not os.path.isfile(path):
                failures.append("good run: %s not written" % name)
                continue
            with open(path, "rb") as f:
                head = f.read(len(PNG_SIGNATURE))
            if os.path.getsize(path) <= len(PNG_SIGNATURE) or head != PNG_SIGNATURE:
                failures.append("good run: %s is not a PNG (%d bytes, begins %r)" % (
                    name, os.path.getsize(path), head))
        leftovers = [n for n in os.listdir(out) if n.endswith(".part")] if os.path.isdir(out) else []
        if leftovers:
            failures.append("good run: temporary files left: %s" % leftovers)

        # The page's tables from the same run: the ratios within a locale, a wrong tool named.
        done = subprocess.run(["/usr/bin/python3", script, "--tables", fixture],
                              capture_output=True, text=True, env=env)
        for expected in ("| de_DE | NLMNL | 1.88x | 4.00x | 13.33x | 1.60x (it reads 55.7%) |",
                         "| awk gsub | wrong total, not timed |",
                         "| 1,000 lines | 4 | 0.00 | 4.0 | 4.0x |"):
            if done.returncode != 0 or expected not in done.stdout:
                failures.append("tables: exit %d, no line %r in:\n%s%s" % (
                    done.returncode, expected, done.stdout, done.stderr))

        # Without the instruction counts the other three charts are still drawn.
        out = os.path.join(folder, "no_instructions")
        source = os.path.join(folder, "no_instructions.json")
        with open(source, "w", encoding="utf-8") as f:
            json.dump(drop(good, "instructions"), f)
        done = run_script(script, source, out, env)
        written = sorted(os.listdir(out)) if os.path.isdir(out) else []
        if done.returncode != 0 or written != sorted(CHARTS[:3]):
            failures.append("run without instructions: exit %d, wrote %s: %s" % (
                done.returncode, written, done.stderr.strip()))

        # Bad runs: exit 1, a message naming what is wrong, and no chart in the folder.
        bad = [
            ("cut short", text[: len(text) // 2], "small_run_cut_short.json: "),
            ("not an object", "[1, 2]", "not a JSON object"),
            ("no machine", drop(good, "machine"), "'machine'"),
            ("no read benchmarks", drop(good, "read", "benchmarks"), "'benchmarks'"),
            ("read time not a number", replace(good, "fast", "read", "benchmarks", 1, "real_time"),
             "'fast' is not a number"),
            ("no read/ entries", replace(good, [], "read", "benchmarks"), "no read/"),
            ("no csv tools", drop(good, "csv_tools"), "'csv_tools'"),
            ("tool without its seconds", drop(good, "csv_tools", "tools", 0, "cpu_seconds"),
             "'cpu_seconds'"),
            ("jobs without rows per second", drop(good, "jobs", "results", 2, "rows_per_second"),
             "'rows_per_second'"),
            ("instructions without a column", drop(good, "instructions", "rows", 1, "NLMNI"),
             "'NLMNI'"),
        ]
        for label, content, expected in bad:
            slug = re.sub(r"[^a-z]+", "_", label)
            source = os.path.join(folder, "small_run_%s.json" % slug)
            with open(source, "w", encoding="utf-8") as f:
                f.write(content if isinstance(content, str) else json.dumps(content))
            out = os.path.join(folder, "bad_" + slug)
            done = run_script(script, source, out, env)
            written = os.listdir(out) if os.path.isdir(out) else []
            if done.returncode != 1:
                failures.append("%s: exit %d, expected 1 (stderr: %s)" % (
                    label, done.returncode, done.stderr.strip()))
            elif expected not in done.stderr:
                failures.append("%s: message %r does not name %r" % (label, done.stderr.strip(), expected))
            if written:
                failures.append("%s: files left behind: %s" % (label, sorted(written)))

    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print("ok: %d charts from the small run, %d bad runs refused" % (len(CHARTS), len(bad)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
