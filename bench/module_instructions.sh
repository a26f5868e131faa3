#!/bin/sh
# Instructions per read of the input format routines against std::from_chars, per corpus
# locale: callgrind counts only the loop of 10,000 reads (the routine's whole call, host services
# included) or of 10,000 from_chars conversions of the same amounts written plain, so start-up
# and the corpus are left out and the load of the machine moves nothing.
#   bench/module_instructions.sh [BUILD_DIR] [JSON_FILE]
# JSON_FILE, when given, gets the rows too: {"rows": [{"locale", "from_chars", "NLMNL", "NLMNI"}]}.
set -eu
build=${1:-build}
json=${2:-}
tool=$build/bench/monrd_module_instructions
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() {  # count INDEX local|intl|from_chars FUNCTION: instructions per read
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="$3(*" \
        "$tool" "$1" "$2" >"$out/label" 2>"$out/log"
    total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/log")
    echo $((total / 10000))
}

rows=""
printf '| Locale | from_chars | NLMNL | over from_chars | NLMNI | over from_chars |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
for index in 0 1 2 3; do
    floor=$(count "$index" from_chars convert_all)
    label=$(cut -d' ' -f1 "$out/label")
    local_reads=$(count "$index" local read_all)
    intl_reads=$(count "$index" intl read_all)
    printf '| %s | %s | %s | %s | %s | %s |\n' "$label" "$floor" \
        "$local_reads" "$(awk "BEGIN { printf \"%.2fx\", $local_reads / $floor }")" \
        "$intl_reads" "$(awk "BEGIN { printf \"%.2fx\", $intl_reads / $floor }")"
    rows="$rows${rows:+,}{\"locale\": \"$label\", \"from_chars\": $floor, \"NLMNL\": $local_reads, \"NLMNI\": $intl_reads}"
done
[ -z "$json" ] || printf '{"rows": [%s]}\n' "$rows" >"$json"
