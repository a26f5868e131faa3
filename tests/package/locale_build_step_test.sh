#!/bin/sh
# The build's step that compiles one locale (cmake/Locales.cmake in script mode), with a stand-in
# localedef: a program reading the locale folder while the build runs must find each locale whole
# or not at all, and a failed compile must leave neither a partial locale nor the old one damaged.
#   locale_build_step_test.sh CMAKE LOCALES_CMAKE WORK_DIR
set -eu
cmake=$1 step=$2 work=$3
. "$(dirname "$0")/clean_env.sh"

fresh_dir "$work"
locales=$work/locales
mkdir -p "$locales"
final=$locales/de_DE.UTF-8
# The stand-in writes every category into the folder it is given, and records whether the
# locale's place in the folder held anything meanwhile. STANDIN_MODE=enospc: the files it writes
# are empty and it exits 1, as localedef does when the disk is full.
cat >"$work/localedef" <<'STANDIN'
#!/bin/sh
for out; do :; done
mkdir -p "$out"
if [ -e "$STANDIN_FINAL" ]; then state=present; else state=absent; fi
for category in LC_CTYPE LC_NUMERIC LC_MONETARY LC_TIME LC_COLLATE LC_MESSAGES; do
  if [ "${STANDIN_MODE:-}" = enospc ]; then : >"$out/$category"; else echo "$STANDIN_TAG" >"$out/$category"; fi
  # By now a reader would see the locale half-written, if it were being written in place.
  [ -e "$STANDIN_FINAL/LC_CTYPE" ] && [ ! -s "$STANDIN_FINAL/LC_MONETARY" ] && state=partial-in-place
done
echo "$out $state" >>"$STANDIN_LOG"
[ "${STANDIN_MODE:-}" = enospc ] && { echo "cannot write output files: No space left on device" >&2; exit 1; }
exit 0
STANDIN
chmod 755 "$work/localedef"
export STANDIN_FINAL="$final" STANDIN_LOG="$work/localedef.log"

compile() {  # compile: the build step for de_DE.UTF-8 into $locales
  "$cmake" -DLOCALEDEF="$work/localedef" -DI18N_DIR="$work" -DINPUT=de_DE -DCHARMAP=UTF-8 \
           -DOUTPUT="$final" -DSTAMP="$work/stamp" -P "$step" >"$work/step.log" 2>&1
}
leftovers() { find "$locales" -mindepth 1 -maxdepth 1 ! -name de_DE.UTF-8; }

echo "== a first compile"
STANDIN_TAG=first compile || { cat "$work/step.log"; fail "the build step failed"; }
read -r written state <"$work/localedef.log"
[ "$written" != "$final" ] || fail "localedef wrote into the locale's own folder $final"
[ "$state" = absent ] || fail "the locale's folder was $state while it compiled"
[ "$(cat "$final/LC_MONETARY")" = first ] || fail "the compiled locale is not in place"
[ -z "$(leftovers)" ] || fail "left in the locale folder: $(leftovers)"
[ -f "$work/stamp" ] || fail "no stamp"

echo "== a compile on a full disk, over the locale built before"
rm -f "$work/stamp" "$work/localedef.log"
if STANDIN_TAG=second STANDIN_MODE=enospc compile; then fail "the build step passed a compile that wrote empty files"; fi
grep -q "de_DE.UTF-8" "$work/step.log" || fail "the failure does not name the locale: $(cat "$work/step.log")"
[ "$(cat "$final/LC_MONETARY")" = first ] || fail "the failed compile damaged the locale built before"
[ -z "$(leftovers)" ] || fail "the failed compile left $(leftovers)"
[ ! -e "$work/stamp" ] || fail "the failed compile was stamped as done"

echo "== a compile over the locale built before"
STANDIN_TAG=third compile || { cat "$work/step.log"; fail "the build step failed"; }
[ "$(cat "$final/LC_MONETARY")" = third ] || fail "the new locale did not replace the old one"
[ -z "$(leftovers)" ] || fail "left in the locale folder: $(leftovers)"

rm -rf "$work"
echo "each locale is put in place whole"
