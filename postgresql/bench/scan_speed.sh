#!/usr/bin/env bash
# How much a sequential scan costs that reads every amount with monread, against the same scan
# computing length(amount): one server process, no parallel workers, ROWS rows held in shared
# buffers; RUNS rounds of the three queries in turn, the median time of each (psql's \timing:
# one result row, so the time is the server's).
#
#   postgresql/bench/scan_speed.sh [BUILD_DIR] [RUNS] [ROWS]     (default: build, 7, 1000000)
#
# Prints one line per query and the ratio; the target is a ratio of at most 3. The reads are
# strict (mode 'strict'), the host's read path, which is what the figures of docs/postgresql.md
# are of.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
runs=${2:-7}
rows=${3:-1000000}
export PG_CONFIG=${PG_CONFIG:-pg_config}

# The extension with the libraries it needs, every version's script, and the build's modules and
# locales, where the build says it keeps them.
cluster_files=$build/postgresql/cluster_files.sh
if [ ! -f "$cluster_files" ]; then
  echo "scan_speed.sh: $build is no build of the PostgreSQL extension (no $cluster_files)" >&2
  exit 2
fi
. "$cluster_files"
if [ ! -f "${MONRD_CLUSTER_LIBS%%:*}" ]; then
  echo "scan_speed.sh: the extension is not built yet (no ${MONRD_CLUSTER_LIBS%%:*})" >&2
  exit 2
fi

. "$source_dir/postgresql/scripts/throwaway_cluster.sh"
cluster_start "$MONRD_CLUSTER_LIBS" "$MONRD_CLUSTER_SHARE_FILES" "$MONRD_CLUSTER_MODULE_DIR" \
  "$MONRD_CLUSTER_LOCALE_DIR"

cluster_psql -d postgres -v rows="$rows" <<'SQL'
CREATE EXTENSION monrd;
CREATE TABLE amounts AS
SELECT (CASE WHEN i % 3 = 0 THEN '-' ELSE '' END)
       || to_char(((i::bigint * 7919) % 1000000000) * 0.01, 'FM999G999G990D00') AS amount
FROM generate_series(1, :rows) AS i;
VACUUM ANALYZE amounts;
SQL

length_query="SELECT sum(length(amount)) FROM amounts"
read_query="SELECT sum(monread(amount, 'NLMNIUSD', 'en_US.UTF-8', 'strict')) FROM amounts"
numeric_query="SELECT sum(monread_numeric(amount, 'NLMNIUSD', 'en_US.UTF-8', 'strict')) FROM amounts"
queries=("$length_query" "$read_query" "$numeric_query")

# Rounds of the three queries in turn, in one session, so that the machine's ups and downs fall
# on all three alike; then the median time of each, in milliseconds.
times=$({
  echo "SET max_parallel_workers_per_gather = 0;"
  echo "SET jit = off;"
  for q in "${queries[@]}"; do echo "$q;"; done  # the table into shared buffers, the runtime made
  echo "\\timing on"
  for _ in $(seq "$runs"); do for q in "${queries[@]}"; do echo "$q;"; done; done
} | cluster_psql -d postgres -At | sed -n 's/^Time: \([0-9.]*\) ms.*$/\1/p')

median_of() {  # median_of INDEX: the median of every third time from INDEX (0, 1, 2)
  echo "$times" | awk -v i="$1" '(NR - 1) % 3 == i' | sort -n |
    awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}
length_ms=$(median_of 0)
read_ms=$(median_of 1)
numeric_ms=$(median_of 2)
cluster_psql -d postgres -At -c "SELECT count(*) FROM amounts WHERE monread(amount, 'NLMNIUSD', 'en_US.UTF-8', 'strict') IS NULL" |
  awk '{ if ($1 != 0) { print "amounts read as NULL: " $1; exit 1 } }'

printf '%-72s %9s ms\n' "$length_query" "$length_ms" "$read_query" "$read_ms" "$numeric_query" "$numeric_ms"
awk -v l="$length_ms" -v r="$read_ms" -v n="$numeric_ms" -v rows="$rows" 'BEGIN {
  printf "monread / length:         %.2fx (target <= 3: %s)\n", r / l, r / l <= 3 ? "met" : "MISSED"
  printf "monread_numeric / length: %.2fx\n", n / l
  printf "per row (%d rows): monread %.0f ns, monread_numeric %.0f ns, length %.0f ns\n", rows,
    r * 1e6 / rows, n * 1e6 / rows, l * 1e6 / rows
}'
