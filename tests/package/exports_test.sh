#!/bin/sh
# The API library exports the public API and nothing else: every name in its dynamic symbol
# table is in namespace monrd, outside monrd::detail, and names a class or function the public
# header declares.
#   exports_test.sh LIBRARY HEADER ABI_MAJOR
set -eu
library=$1 header=$2 abi=$3
. "$(dirname "$0")/clean_env.sh"

symbols=$(nm -DC --defined-only "$library" | sed 's/^[0-9a-f]* [A-Za-z] //') || fail "nm -DC $library"
[ -n "$symbols" ] || fail "$library exports nothing"
bad=
printf '%s\n' "$symbols" >"${TMPDIR:-/tmp}/monrd-exports.$$"
while IFS= read -r symbol; do
    name=${symbol#typeinfo name for }
    name=${name#typeinfo for }
    name=${name#vtable for }
    case $name in
        __lsan_default_suppressions) continue ;;  # sanitizer builds only
        monrd::detail::*) bad="$bad
  $symbol (internal)"; continue ;;
        monrd::*) ;;
        *) bad="$bad
  $symbol (outside namespace monrd)"; continue ;;
    esac
    # A template function is written with its return type first: "monrd::Reading* std::...".
    head=${name%%[(<]*}
    case $head in
        *" "*) bad="$bad
  $symbol (a copy of a template of another namespace)"; continue ;;
    esac
    # Every name is in the ABI's inline namespace: monrd::v10::Runtime.
    case $name in
        monrd::v"$abi"::*) ;;
        *) bad="$bad
  $symbol (outside the inline namespace monrd::v$abi)"; continue ;;
    esac
    # monrd::v10::Runtime::read(...) -> Runtime; monrd::v10::default_module_path[abi:cxx11]() -> default_module_path
    top=$(printf '%s\n' "${name#monrd::v"$abi"::}" | sed 's/[^A-Za-z0-9_].*//')
    grep -Eq "(class|struct) $top\b|\b$top\(" "$header" || bad="$bad
  $symbol ($top is not declared in $(basename "$header"))"
done <"${TMPDIR:-/tmp}/monrd-exports.$$"
rm -f "${TMPDIR:-/tmp}/monrd-exports.$$"
[ -z "$bad" ] || fail "$(basename "$library") exports names beyond the public API:$bad"
echo "$(printf '%s\n' "$symbols" | wc -l) exported names, all of the public API"
