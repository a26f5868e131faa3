#!/bin/sh
# Runs monread on every example file and prints each value beside the field it was read from.
# A file amounts/<locale>/<INFORMAT>.txt holds one field a line, written in that locale.
set -eu
monread=$1
dir=$2
tab=$(printf '\t')
values=$(mktemp)
trap 'rm -f "$values"' EXIT
for file in "$dir"/*/*.txt; do
    informat=$(basename "$file" .txt)
    locale=$(basename "$(dirname "$file")")
    printf '\n%s in %s:\n' "$informat" "$locale"
    "$monread" --locale "$locale" --input "$file" "$informat" >"$values"
    paste -d "$tab" "$values" "$file" | awk -F "$tab" '{ printf "  %14s   %s\n", $1, $2 }'
done
