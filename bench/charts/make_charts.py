#!/usr/bin/python3
"""The benchmark page's charts, drawn from one run's JSON (bench/run_benchmarks.sh).

    /usr/bin/python3 bench/charts/make_charts.py RUN_JSON OUT_DIR
    /usr/bin/python3 bench/charts/make_charts.py --tables RUN_JSON   # the page's tables, Markdown

writes into OUT_DIR:
  read_time.png       time per read, per locale, for monrd and each peer (from "read")
  csv_tools.png       rows per CPU second of monread --csv and the usual tools (from "csv_tools")
  monread_jobs.png    rows per second against -j, lines and CSV (from "jobs")
  instructions.png    instructions per read against from_chars, when the run has "instructions"
Each chart's caption names the date, the machine and its load average of the run. A JSON that
lacks what a chart needs is an error naming the missing field, and no chart is written.
Exit status: 0 written, 1 bad input, 77 matplotlib missing.
"""

import json
import math
import os
import sys

# The read columns in the order of the chart, with the names monrd_bench gives them.
READ_COLUMNS = [
    ("monrd_NLMNL", "monrd NLMNL (local symbol)"),
    ("monrd_NLMNI", "monrd NLMNI (ISO code)"),
    ("icu_parseCurrency", "ICU parseCurrency (lenient)"),
    ("money_get_local", "std::money_get (local)"),
    ("money_get_intl", "std::money_get (intl)"),
    ("host_calls_NLMNL", "required host calls (NLMNL)"),
    ("host_calls_NLMNI", "required host calls (NLMNI)"),
    ("from_chars", "std::from_chars (plain)"),
]
LOCALES = ["en_US", "de_DE", "fr_FR", "ar_AE"]
TIME_UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class BadRun(Exception):
    """The run's JSON lacks or garbles what a chart needs."""


def need(mapping, key, where):
    if not isinstance(mapping, dict) or key not in mapping:
        raise BadRun("%s: no field %r" % (where, key))
    return mapping[key]


def number(value, where):
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise BadRun("%s: %r is not a number" % (where, value))
    return float(value)


def caption(run):
    machine = need(run, "machine", "run")
    before = need(run, "load_before", "run")
    after = need(run, "load_after", "run")
    return "%s, %s (%s cores), %s build; load average %s before, %s after" % (
        str(need(run, "started", "run"))[:10], need(machine, "cpu", "machine"),
        need(machine, "cores", "machine"), need(run, "build_type", "run"),
        " ".join("%.1f" % number(x, "load_before") for x in before),
        " ".join("%.1f" % number(x, "load_after") for x in after))


def read_times(run):
    """{(column, locale): (ns per read, correct %)}: medians where there were repetitions."""
    benchmarks = need(need(run, "read", "run"), "benchmarks", "read")
    if not isinstance(benchmarks, list):
        raise BadRun("read.benchmarks: not a list")
    found, plain = {}, {}
    for i, b in enumerate(benchmarks):
        where = "read.benchmarks[%d]" % i
        name = str(need(b, "name", where))
        if b.get("error_occurred"):
            continue
        base = str(b.get("run_name", name))
        parts = base.split("/")
        if len(parts) != 3 or parts[0] != "read":
            continue
        key = (parts[1], parts[2])
        aggregate = b.get("run_type") == "aggregate"
        if aggregate and b.get("aggregate_name") != "median":
            continue  # the mean, the spread and the coefficient of variation are not drawn
        unit = b.get("time_unit", "ns")
        if unit not in TIME_UNITS:
            raise BadRun("%s: unknown time_unit %r" % (where, unit))
        ns = number(need(b, "real_time", where), where) * TIME_UNITS[unit]
        correct = b.get("correct_pct")  # unknown (absent, or NaN) draws as correct
        if not isinstance(correct, (int, float)) or isinstance(correct, bool) or math.isnan(correct):
            correct = 100.0
        if aggregate:
            found[key] = (ns, correct)
        else:
            plain.setdefault(key, []).append((ns, correct))
    for key, values in plain.items():  # a run of one repetition has no aggregates
        if key not in found:
            values.sort()
            found[key] = values[len(values) // 2]
    if not found:
        raise BadRun("read.benchmarks: no read/<column>/<locale> entries")
    return found


def chart_read_time(plt, run, path):
    times = read_times(run)
    locales = [l for l in LOCALES if any((c, l) in times for c, _ in READ_COLUMNS)]
    locales += sorted({l for _, l in times} - set(locales))
    columns = [(c, label) for c, label in READ_COLUMNS if any((c, l) in times for l in locales)]
    from matplotlib.patches import Patch
    fig, ax = plt.subplots(figsize=(12, 5.5))
    width = 0.8 / len(columns)
    handles = []
    for k, (column, label) in enumerate(columns):
        xs, ys, hatch = [], [], []
        for i, locale in enumerate(locales):
            if (column, locale) in times:
                ns, correct = times[(column, locale)]
                xs.append(i - 0.4 + width * (k + 0.5))
                ys.append(ns)
                hatch.append(correct < 99.0)
        color = "C%d" % k
        bars = ax.bar(xs, ys, width, color=color)
        handles.append(Patch(facecolor=color, label=label))
        for bar, wrong in zip(bars, hatch):
            if wrong:  # a column that reads less than 99% correctly
                bar.set_hatch("//")
                bar.set_alpha(0.55)
    ax.set_yscale("log")
    ax.set_xticks(range(len(locales)), locales)
    ax.set_ylabel("ns per read (log scale, lower is better)")
    ax.set_title("Time per read, per locale (hatched: reads under 99% correctly)")
    handles.append(Patch(facecolor="white", edgecolor="black", hatch="//", label="under 99% correct"))
    ax.legend(handles=handles, fontsize=8, loc="upper left", bbox_to_anchor=(1.01, 1))
    ax.grid(axis="y", which="both", alpha=0.3)
    finish(plt, fig, run, path)


def chart_csv_tools(plt, run, path):
    csv_tools = need(run, "csv_tools", "run")
    tools = need(csv_tools, "tools", "csv_tools")
    rows = number(need(csv_tools, "rows", "csv_tools"), "csv_tools.rows")
    names, cpu, wall = [], [], []
    for i, t in enumerate(tools):
        where = "csv_tools.tools[%d]" % i
        if not need(t, "correct", where):
            continue  # a tool whose total was wrong was not timed
        names.append(str(need(t, "tool", where)))
        cpu.append(rows / number(need(t, "cpu_seconds", where), where) / 1e6)
        wall.append(rows / number(need(t, "wall_seconds", where), where) / 1e6)
    if not names:
        raise BadRun("csv_tools.tools: no tool read the table correctly")
    fig, ax = plt.subplots(figsize=(10, 0.7 * len(names) + 2))
    ys = range(len(names))
    ax.barh([y - 0.2 for y in ys], cpu, 0.4, label="per CPU second")
    ax.barh([y + 0.2 for y in ys], wall, 0.4, label="per second of the clock")
    for y, a, b in zip(ys, cpu, wall):
        for value, at in ((a, y - 0.2), (b, y + 0.2)):
            ax.annotate("%.2f M" % value, (value, at), xytext=(3, 0), textcoords="offset points",
                        va="center", fontsize=8)
    ax.set_yticks(list(ys), names)
    ax.invert_yaxis()
    ax.set_xlabel("million rows per second (higher is better)")
    ax.set_title("Reading the amount column of %s de_DE CSV rows" % format(int(rows), ","))
    ax.legend(fontsize=8, loc="lower right")
    ax.grid(axis="x", alpha=0.3)
    finish(plt, fig, run, path)


def chart_jobs(plt, run, path):
    jobs = need(run, "jobs", "run")
    results = need(jobs, "results", "jobs")
    series = {}
    for i, r in enumerate(results):
        where = "jobs.results[%d]" % i
        series.setdefault(str(need(r, "input", where)), []).append(
            (number(need(r, "jobs", where), where), number(need(r, "rows_per_second", where), where)))
    if not series:
        raise BadRun("jobs.results: empty")
    labels = {"lines": "%s lines" % format(int(need(jobs, "lines", "jobs")), ","),
              "csv": "%s CSV rows, quoted" % format(int(need(jobs, "csv_rows", "jobs")), ",")}
    fig, ax = plt.subplots(figsize=(8, 5))
    top = 1.0
    for name, points in series.items():
        points.sort()
        xs = [p[0] for p in points]
        line, = ax.plot(xs, [p[1] / 1e6 for p in points], marker="o", label=labels.get(name, name))
        if points[0][0] == 1:  # -j 1 times N: what perfect scaling would give
            ax.plot(xs, [points[0][1] * x / 1e6 for x in xs], linestyle=":", color=line.get_color(),
                    alpha=0.6, label="%s, -j 1 times N" % labels.get(name, name))
        top = max(top, max(xs))
    ax.set_xscale("log", base=2)
    ticks = sorted({p[0] for points in series.values() for p in points})
    ax.set_xticks(ticks, ["%g" % t for t in ticks])
    ax.set_xlabel("monread -j (threads)")
    ax.set_ylabel("million rows per second of the clock")
    ax.set_title("monread throughput against cores (%d cores)" % int(top))
    ax.legend(fontsize=8)
    ax.grid(alpha=0.3)
    finish(plt, fig, run, path)


def chart_instructions(plt, run, path):
    rows = need(need(run, "instructions", "run"), "rows", "instructions")
    locales, series = [], {"from_chars": [], "NLMNL": [], "NLMNI": []}
    for i, r in enumerate(rows):
        where = "instructions.rows[%d]" % i
        locales.append(str(need(r, "locale", where)))
        for key in series:
            series[key].append(number(need(r, key, where), where))
    fig, ax = plt.subplots(figsize=(8, 5))
    width = 0.8 / len(series)
    for k, (key, values) in enumerate(series.items()):
        ax.bar([i - 0.4 + width * (k + 0.5) for i in range(len(locales))], values, width, label=key)
    ax.set_xticks(range(len(locales)), locales)
    ax.set_ylabel("instructions per read (callgrind)")
    ax.set_title("Instructions per read against from_chars")
    ax.legend(fontsize=8)
    ax.grid(axis="y", alpha=0.3)
    finish(plt, fig, run, path)


def markdown_tables(run):
    """The page's tables from the same run, as Markdown."""
    out = ["Run: " + caption(run) + ".", ""]
    times = read_times(run)
    allocs = read_allocs(run)
    out += ["| Locale | Column | ns/read | reads/s | correct | allocs/read |",
            "|---|---|---:|---:|---:|---:|"]
    locales = [l for l in LOCALES if any((c, l) in times for c, _ in READ_COLUMNS)]
    for locale in locales:
        for column, label in READ_COLUMNS:
            if (column, locale) in times:
                ns, correct = times[(column, locale)]
                a = allocs.get((column, locale))
                out.append("| %s | %s | %.1f | %.2f M | %.2f%% | %s |" % (
                    locale, label, ns, 1e3 / ns, correct, "-" if a is None else "%.2f" % a))
    out += ["", "| Locale | Form | over required calls | over from_chars | ICU / ours | money_get / ours |",
            "|---|---|---:|---:|---:|---:|"]

    def ratio(a, b, inverse=False):
        if a not in times or b not in times:
            return "-"
        x = times[b][0] / times[a][0] if inverse else times[a][0] / times[b][0]
        peer = times[b]
        note = "" if peer[1] >= 99.0 else " (it reads %.1f%%)" % peer[1]
        return "%.2fx%s" % (x, note)
    for locale in locales:
        for form, calls, money in (("NLMNL", "host_calls_NLMNL", "money_get_local"),
                                   ("NLMNI", "host_calls_NLMNI", "money_get_intl")):
            ours = ("monrd_" + form, locale)
            if ours not in times:
                continue
            icu = ratio(ours, ("icu_parseCurrency", locale), True) if form == "NLMNL" else "-"
            out.append("| %s | %s | %s | %s | %s | %s |" % (
                locale, form, ratio(ours, (calls, locale)), ratio(ours, ("from_chars", locale)),
                icu, ratio(ours, (money, locale), True)))

    csv_tools = need(run, "csv_tools", "run")
    rows = number(need(csv_tools, "rows", "csv_tools"), "csv_tools.rows")
    out += ["", "| Tool | CPU seconds | seconds | M rows per CPU second | M rows per second |",
            "|---|---:|---:|---:|---:|"]
    for t in need(csv_tools, "tools", "csv_tools"):
        if not t.get("correct"):
            out.append("| %s | wrong total, not timed | | | |" % t.get("tool"))
            continue
        out.append("| %s | %.2f | %.2f | %.2f | %.2f |" % (
            t["tool"], t["cpu_seconds"], t["wall_seconds"], rows / t["cpu_seconds"] / 1e6,
            rows / t["wall_seconds"] / 1e6))

    jobs = need(run, "jobs", "run")
    out += ["", "| Input | -j | seconds | M rows/s | vs -j 1 |", "|---|---:|---:|---:|---:|"]
    one = {}
    for r in need(jobs, "results", "jobs"):
        label = ("%s lines" % format(int(jobs["lines"]), ",") if r["input"] == "lines"
                 else "%s CSV rows, quoted" % format(int(jobs["csv_rows"]), ","))
        one.setdefault(r["input"], r["seconds"])
        out.append("| %s | %d | %.2f | %.1f | %.1fx |" % (
            label, r["jobs"], r["seconds"], r["rows_per_second"] / 1e6, one[r["input"]] / r["seconds"]))
    return "\n".join(out)


def read_allocs(run):
    """{(column, locale): allocations per read} of the medians (or the only repetition)."""
    found = {}
    for b in run["read"]["benchmarks"]:
        parts = str(b.get("run_name", b.get("name", ""))).split("/")
        if len(parts) != 3 or b.get("aggregate_name") not in (None, "median"):
            continue
        a = b.get("allocs_per_read")
        if isinstance(a, (int, float)) and math.isfinite(a):
            found[(parts[1], parts[2])] = a
    return found


def finish(plt, fig, run, path):
    fig.text(0.5, 0.005, caption(run), ha="center", va="bottom", fontsize=7, color="0.35")
    fig.tight_layout(rect=(0, 0.03, 1, 1))
    fig.savefig(path, dpi=110, format="png")
    plt.close(fig)


def main(argv):
    if len(argv) == 3 and argv[1] == "--tables":
        try:
            with open(argv[2], encoding="utf-8") as f:
                print(markdown_tables(json.load(f)))
        except (OSError, ValueError, KeyError, TypeError, BadRun) as error:
            print("make_charts.py: %s: %s" % (argv[2], error), file=sys.stderr)
            return 1
        return 0
    if len(argv) != 3:
        print("usage: make_charts.py RUN_JSON OUT_DIR | make_charts.py --tables RUN_JSON", file=sys.stderr)
        return 1
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("make_charts.py: matplotlib is missing (package python3-matplotlib)", file=sys.stderr)
        return 77
    source, out = argv[1], argv[2]
    try:
        with open(source, encoding="utf-8") as f:
            run = json.load(f)
    except (OSError, ValueError) as error:
        print("make_charts.py: %s: %s" % (source, error), file=sys.stderr)
        return 1
    charts = [("read_time.png", chart_read_time), ("csv_tools.png", chart_csv_tools),
              ("monread_jobs.png", chart_jobs)]
    if isinstance(run, dict) and "instructions" in run:
        charts.append(("instructions.png", chart_instructions))
    written = []
    try:
        if not isinstance(run, dict):
            raise BadRun("the run is not a JSON object")
        caption(run)
        os.makedirs(out, exist_ok=True)
        # Drawn under temporary names and renamed once all are drawn, so that a bad run leaves
        # no half set of charts behind (nor an older chart beside newer ones).
        for name, draw in charts:
            path = os.path.join(out, name + ".part")
            written.append(path)
            draw(plt, run, path)
    except BadRun as error:
        for path in written:
            if os.path.exists(path):
                os.remove(path)
        print("make_charts.py: %s: %s" % (source, error), file=sys.stderr)
        return 1
    for path in written:
        os.replace(path, path[: -len(".part")])
    for name, _ in charts:
        print(os.path.join(out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
