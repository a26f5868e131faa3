#!/bin/sh
# One run of the benchmarks the charts are drawn from, into one folder of JSON:
#   read.json        monrd_bench's side-by-side reads ('^read/'), Google Benchmark's own JSON
#   csv_tools.json   monread --csv against pandas, the csv module, Babel and awk (bench/csv_tools.py)
#   jobs.json        monread -j 1, 2, 4, 8 and all cores (bench/monread_jobs.sh)
#   instructions.json  instructions per read against from_chars (bench/module_instructions.sh),
#                    when valgrind and the target monrd_module_instructions are there
#   benchmarks.json  all three with the date, the machine, its load average before and after each
#                    part, the build type and the compiler: what bench/charts/make_charts.py reads
#   bench/run_benchmarks.sh OUT_DIR [BUILD_DIR] [LINES] [CSV_ROWS] [TOOL_ROWS]
# (defaults: build, 20000000 lines and 5000000 CSV rows for -j, 2000000 rows for the tools).
# Build first: cmake --build build --target monrd_bench monread monrd_module_instructions
set -eu
out=${1:?usage: bench/run_benchmarks.sh OUT_DIR [BUILD_DIR] [LINES] [CSV_ROWS] [TOOL_ROWS]}
build=${2:-build}
lines=${3:-20000000}
rows=${4:-5000000}
tool_rows=${5:-2000000}
here=$(dirname "$0")
mkdir -p "$out"

for f in "$build/bench/monrd_bench" "$build/bin/monread"; do
    [ -x "$f" ] || { echo "run_benchmarks.sh: $f is missing: build it first" >&2; exit 1; }
done

load() { cut -d' ' -f1-3 /proc/loadavg | tr ' ' ,; }  # 1, 5 and 15 minutes
loads=""
# part NAME COMMAND...: runs one part, keeping the load average before and after it
part() {
    name=$1
    shift
    before=$(load)
    echo "== $name (load average $before)" >&2
    "$@"
    loads="$loads $name:$before:$(load)"
}

started=$(date -u +%Y-%m-%dT%H:%M:%SZ)
part read "$build/bench/monrd_bench" --benchmark_filter='^read/' \
    --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 \
    --benchmark_out="$out/read.json" --benchmark_out_format=json
part csv_tools /usr/bin/python3 "$here/csv_tools.py" --build "$build" --rows "$tool_rows" \
    --out "$out/csv_tools.json"
part jobs sh "$here/monread_jobs.sh" "$build" "$lines" "$rows" 5 "$out/jobs.json"
rm -f "$out/instructions.json"
if command -v valgrind >/dev/null && [ -x "$build/bench/monrd_module_instructions" ]; then
    part instructions sh "$here/module_instructions.sh" "$build" "$out/instructions.json"
else
    echo "== instructions left out: needs valgrind and $build/bench/monrd_module_instructions" >&2
fi
finished=$(date -u +%Y-%m-%dT%H:%M:%SZ)

/usr/bin/python3 - "$out" "$build" "$started" "$finished" "$loads" <<'PY'
import json, os, platform, re, subprocess, sys
out, build, started, finished, loads = sys.argv[1:6]

def cache(name):
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                if line.startswith(name + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return ""

def cpu_model():
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor() or platform.machine()

compiler = cache("CMAKE_CXX_COMPILER")
version = subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout.splitlines()
parts = {}
for item in loads.split():
    name, before, after = item.split(":")
    parts[name] = {"load_before": [float(x) for x in before.split(",")],
                   "load_after": [float(x) for x in after.split(",")]}
machine = {"cpu": re.sub(r"\s+", " ", cpu_model()), "cores": os.cpu_count(),
           "kernel": platform.release()}
with open(os.path.join(out, "read.json"), encoding="utf-8") as f:
    read = json.load(f)
with open(os.path.join(out, "csv_tools.json"), encoding="utf-8") as f:
    csv_tools = json.load(f)
with open(os.path.join(out, "jobs.json"), encoding="utf-8") as f:
    jobs = json.load(f)
instructions = os.path.join(out, "instructions.json")
if os.path.exists(instructions):
    with open(instructions, encoding="utf-8") as f:
        counted = json.load(f)
else:
    counted = None
run = {"started": started, "finished": finished, "machine": machine,
       "load_before": parts["read"]["load_before"], "load_after": parts[list(parts)[-1]]["load_after"],
       "parts": parts, "build_type": cache("CMAKE_BUILD_TYPE"),
       "compiler": version[0] if version else compiler,
       "read": read, "csv_tools": csv_tools, "jobs": jobs}
if counted is not None:
    run["instructions"] = counted
with open(os.path.join(out, "benchmarks.json"), "w", encoding="utf-8") as f:
    json.dump(run, f, indent=1)
print(os.path.join(out, "benchmarks.json"))
PY
