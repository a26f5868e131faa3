#!/bin/sh
# The manual page covers every option monread --help lists, and formats without warnings.
#   manual_test.sh MONREAD MANUAL
set -eu
monread=$1 manual=$2
. "$(dirname "$0")/clean_env.sh"

options=$("$monread" --help | sed -n 's/^ *\(--[a-z-]*\).*/\1/p' | sort -u)
[ -n "$options" ] || fail "monread --help lists no options"
for option in $options; do
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    grep -q -- "$escaped" "$manual" || fail "$(basename "$manual") does not describe $option"
done
if command -v groff >/dev/null 2>&1; then
    warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$manual" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about $(basename "$manual"):
$warnings"
fi
echo "$(basename "$manual") describes $(printf '%s\n' "$options" | wc -l) options"
