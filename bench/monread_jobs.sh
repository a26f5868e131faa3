#!/bin/sh
# monread -j: rows per second by wall clock for 1, 2, 4, 8 and all cores, on a line file and a
# CSV file with quoted fields generated into a temporary folder. Each setting runs RUNS times,
# interleaved (one run of each setting per round, so that a change in the machine's load falls
# on all of them), and the median counts; the output goes to /dev/null.
#   bench/monread_jobs.sh [BUILD_DIR] [LINES] [CSV_ROWS] [RUNS] [JSON_FILE]
# (defaults: build, 100000000, 20000000, 5, none). The folder takes about 1.5 GB per 100 M lines
# and 0.8 GB per 20 M rows. With JSON_FILE the medians and every run's seconds go there too
# (bench/charts/make_charts.py draws them).
set -eu
build=${1:-build}
lines=${2:-100000000}
rows=${3:-20000000}
runs=${4:-5}
json=${5:-}
monread=$build/bin/monread
cores=$(nproc)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# 1,000 different amounts, repeated: the files are written fast, and the reads see the same
# mixture all along.
/usr/bin/python3 - "$dir" "$lines" "$rows" <<'PY'
import random, sys
folder, lines, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(1)
def amount():
    whole = format(random.randint(0, 999999), ",").replace(",", ".")
    return "%s%s,%02d \u20ac" % ("-" if random.random() < 0.1 else "", whole, random.randint(0, 99))
amounts = [amount() for _ in range(1000)]
block = "".join(a + "\n" for a in amounts)
with open(folder + "/lines.txt", "w", encoding="utf-8") as f:
    for _ in range(lines // 1000):
        f.write(block)
    f.write("".join(a + "\n" for a in amounts[: lines % 1000]))
def csv_rows(start, n):
    return "".join('%d,"note %d, ""quoted""",%s\n' % (start + i, i % 7, '"%s"' % amounts[i % 1000]) for i in range(n))
with open(folder + "/table.csv", "w", encoding="utf-8") as f:
    f.write("id,note,amount\n")
    block = csv_rows(0, 1000)
    for _ in range(rows // 1000):
        f.write(block)
    f.write(csv_rows(0, rows % 1000))
PY

settings="1 2 4 8 $cores"
seconds() { date +%s.%N; }
# run KIND JOBS: one run's wall-clock seconds
run() {
    start=$(seconds)
    if [ "$1" = lines ]; then
        "$monread" -j "$2" --locale de_DE.UTF-8 --input "$dir/lines.txt" NLMNLEUR >/dev/null
    else
        "$monread" -j "$2" --locale de_DE.UTF-8 --csv -c amount NLMNLEUR "$dir/table.csv" >/dev/null 2>&1
    fi
    end=$(seconds)
    awk "BEGIN { printf \"%.4f\", $end - $start }"
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for kind in lines csv; do
    for j in $settings; do eval "times_${kind}_$j=''"; done
    round=0
    while [ $round -lt "$runs" ]; do
        for j in $settings; do
            t=$(run "$kind" "$j")
            eval "times_${kind}_$j=\"\$times_${kind}_$j $t\""
        done
        round=$((round + 1))
    done
done

printf 'monread -j on %s cores: medians of %s interleaved runs, output to /dev/null\n\n' "$cores" "$runs"
printf '| Input | -j | seconds | M rows/s | vs -j 1 |\n|---|---:|---:|---:|---:|\n'
for kind in lines csv; do
    n=$lines label="$lines lines"
    [ "$kind" = csv ] && n=$rows label="$rows CSV rows, quoted"
    one=""
    for j in $settings; do
        m=$(eval "echo \$times_${kind}_$j" | median)
        [ -z "$one" ] && one=$m
        awk "BEGIN { printf \"| %s | %s | %.2f | %.1f | %.1fx |\n\", \"$label\", \"$j\", $m, $n / $m / 1e6, $one / $m }"
    done
done

[ -z "$json" ] && exit 0
# The same medians as JSON: one entry per input and setting, every run's seconds kept.
{
    printf '{\n "cores": %s,\n "runs": %s,\n "lines": %s,\n "csv_rows": %s,\n "locale": "de_DE.UTF-8",\n "results": [' \
        "$cores" "$runs" "$lines" "$rows"
    sep=""
    for kind in lines csv; do
        n=$lines
        [ "$kind" = csv ] && n=$rows
        for j in $settings; do
            all=$(eval "echo \$times_${kind}_$j")
            m=$(echo "$all" | median)
            list=$(echo "$all" | sed 's/^ *//; s/ *$//; s/  */, /g')
            printf '%s\n  {"input": "%s", "jobs": %s, "rows": %s, "seconds": %s, "rows_per_second": %s, "runs_seconds": [%s]}' \
                "$sep" "$kind" "$j" "$n" "$m" "$(awk "BEGIN { printf \"%.1f\", $n / $m }")" "$list"
            sep=","
        done
    done
    printf '\n ]\n}\n'
} >"$json"
