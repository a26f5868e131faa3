#!/usr/bin/env bash
# The extension in Debian's sqlite3 shell: each SQL file of sql/ runs with the extension
# loaded and its statements echoed, and what the shell prints (errors included, in order)
# must be the expected/ file of the same name.
#   run_shell.sh SQLITE3 EXTENSION SQL_DIR EXPECTED_DIR WORK_DIR
set -euo pipefail
sqlite3=$1 extension=$2 sql_dir=$3 expected_dir=$4 work=$5
rm -rf "$work" && mkdir -p "$work"
status=0
for sql in "$sql_dir"/*.sql; do
  name=$(basename "$sql" .sql)
  # Unbuffered, so that the shell's errors on standard error stay beside their statements.
  # The build's locale folder, which messages name, is written <locales>.
  { printf '.load %s\n.echo on\n' "$extension"; cat "$sql"; } |
    stdbuf -o0 "$sqlite3" -batch "$work/$name.db" 2>&1 | sed "s#${MONRD_LOCALE_PATH:-<none>}#<locales>#g" \
    >"$work/$name.out" || true
  if diff -u "$expected_dir/$name.out" "$work/$name.out" >"$work/$name.diff"; then
    echo "ok: $name"
  else
    echo "FAILED: $name (expected, then what the shell printed)"
    cat "$work/$name.diff"
    status=1
  fi
done
[ $status -ne 0 ] || rm -rf "$work"
exit $status
