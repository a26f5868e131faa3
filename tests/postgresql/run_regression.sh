#!/usr/bin/env bash
# The extension in a real server: a throw-away cluster (throwaway_cluster.sh), then the
# regression SQL of sql/ run by pg_regress against expected/, each suite in a new database of its
# encoding (the upgrade suite in one made with version 1.0 of the extension and updated). The
# cluster is removed at the end, whatever happened.
# MONRD_PG_RESULTS=DIR: where the server's output of a failed suite is copied.
#
#   run_regression.sh PG_CONFIG EXTENSION_LIBS "SHARE_FILES" MODULE_DIR LOCALE_DIR SUITE...
#   SUITE: ENCODING:TEST[,TEST...], the tests run in that order in a database of that encoding
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export PG_CONFIG=$1
libs=$2 share_files=${3//;/ } module_dir=$4 locale_dir=$5
shift 5
[ $# -gt 0 ] || { echo "run_regression.sh: no suite given (ENCODING:TEST[,TEST...])" >&2; exit 2; }

. "$here/../../postgresql/scripts/throwaway_cluster.sh"
cluster_start "$libs" "$share_files" "$module_dir" "$locale_dir"

pg_regress=$PG_PKGLIBDIR/pgxs/src/test/regress/pg_regress
input=$CLUSTER_ROOT/work/input
output=$CLUSTER_ROOT/work/output
cp -r "$here" "$input"
# The amounts every door is tested on, which default_reads.sql reads (COPY, by the server).
mkdir -p "$input/data"
cp "$here/../default_reads.tsv" "$input/data/"
as_cluster_user mkdir -p "$output"

run_suite() {  # run_suite ENCODING DATABASE TEST...
  local encoding=$1 database=$2
  shift 2
  if ! as_cluster_user "$pg_regress" --host="$CLUSTER_ROOT/socket" \
      --port="$CLUSTER_PORT" --user="$CLUSTER_SUPERUSER" --bindir="$PG_BINDIR" \
      --inputdir="$input" --outputdir="$output" --encoding="$encoding" --dbname="$database" "$@"
  then
    cat "$output/regression.diffs" >&2 || true
    # MONRD_PG_RESULTS=DIR keeps what the server gave, to compare or to take as expected output.
    if [ -n "${MONRD_PG_RESULTS:-}" ]; then
      mkdir -p "$MONRD_PG_RESULTS" && cp "$output"/results/*.out "$MONRD_PG_RESULTS/"
    fi
    echo "--- server log (last 50 lines)" >&2
    tail -n 50 "$CLUSTER_ROOT/work/server.log" >&2 || true
    return 1
  fi
}

status=0
for suite in "$@"; do
  encoding=${suite%%:*} tests=${suite#*:}
  # shellcheck disable=SC2086  # the tests, one word each
  run_suite "$encoding" "monrd_${encoding,,}" ${tests//,/ } || status=1
done
exit $status
