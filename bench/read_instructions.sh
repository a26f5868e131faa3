#!/bin/sh
# Instructions per read through Runtime::read, strict and prepared, for each corpus locale:
# callgrind counts only the loop of reads, over 10,000 "%n" amounts, so start-up and the
# corpus are left out and the load of the machine moves nothing.
#   bench/read_instructions.sh [BUILD_DIR]
set -eu
build=${1:-build}
tool=$build/bench/monrd_read_instructions
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '| Locale | strict | lenient | automatic |\n|---|---:|---:|---:|\n'
for index in 0 1 2 3; do
    row="" strict=""
    for mode in strict lenient automatic; do
        valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
            --toggle-collect='read_all(*' "$tool" "$index" "$mode" >"$out/label" 2>"$out/log"
        total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/log")
        per=$((total / 10000))
        if [ "$mode" = strict ]; then
            strict=$per
            row="$per"
        else
            row="$row | $per ($(awk "BEGIN { printf \"%.2fx\", $per / $strict }"))"
        fi
        label=$(cut -d' ' -f1 "$out/label")
    done
    printf '| %s | %s |\n' "$label" "$row"
done
