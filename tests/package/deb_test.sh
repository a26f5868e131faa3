#!/bin/sh
# Makes the Debian package, unpacks it with dpkg-deb -x into a fresh folder and reads amounts
# with the unpacked monread: the modules and locales are found relative to the unpacked library.
# The package is compressed with gzip here, the same files in a fraction of xz's time.
# It shows the package's version everywhere, and stores each locale once.
#   deb_test.sh CPACK BUILD_DIR WORK_DIR VERSION
set -eu
cpack=$1 build=$2 work=$3 version=$4
. "$(dirname "$0")/clean_env.sh"

fresh_dir "$work"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
         >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB"; }
deb=$(find "$work" -maxdepth 1 -name 'monrd_*.deb')
[ -n "$deb" ] || fail "cpack made no monrd_*.deb in $work"

[ "$(dpkg-deb -f "$deb" Package)" = monrd ] || fail "the package is not named monrd"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    fail "the package's version is $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libstdc++6; do
    case ", $depends" in
        *", $needed "* | *", $needed,"* | *", $needed") ;;
        *) fail "Depends lacks $needed: $depends" ;;
    esac
done

# The install page says what the package depends on and where it puts the library: each package
# that Depends names, and the library's folder, as the package has them.
page=$(dirname "$0")/../../docs/install.md
[ -f "$page" ] || fail "there is no install page $page"
for needed in $(printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//'); do
    grep -q "\`$needed[ \`]" "$page" || fail "docs/install.md does not name $needed, which the package depends on"
done
libmonrd=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed -n 's#^\./\(.*/libmonrd\.so\.[0-9]*\)$#/\1#p')
[ -n "$libmonrd" ] || fail "the package has no libmonrd.so.N"
grep -q "\`$libmonrd\`" "$page" || fail "docs/install.md does not name $libmonrd, where the package puts the library"

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/monread usr/include/monrd/monrd.h usr/share/man/man1/monread.1; do
    [ -e "$root/$file" ] || fail "the package has no /$file"
done

# Each locale once, in the one folder every door reads, and no copy of the runtime elsewhere.
elsewhere=$(cd "$root" && find . -name LC_MONETARY ! -path './usr/share/monrd/locales/*' | head -n 3)
[ -z "$elsewhere" ] || fail "the package holds locales outside /usr/share/monrd/locales: $elsewhere"
copies=$(cd "$root" && find . -name 'libmonrd.so*' -o -name monrdloc.so | grep -v '^\./usr/lib/libmonrd\.so' |
         grep -v '^\./usr/lib/monrd/modules/' || true)
[ -z "$copies" ] || fail "the package holds copies of the runtime: $copies"
# An install was 476 MB when the locales were stored twice and those for tests were shipped too.
size=$(du -sk "$root" | cut -f1)
[ "$size" -le $((476 * 1024 / 3)) ] || fail "the unpacked package takes $size kB, more than a third of 476 MB"

# One version: the package's, the library's SONAME major, monread's, Python's, the extension's.
major=${version%%.*}
[ -e "$root$libmonrd" ] && [ "${libmonrd##*.so.}" = "$major" ] ||
    fail "the library is $libmonrd, not libmonrd.so.$major"
got=$("$root/usr/bin/monread" --version)
[ "$got" = "monread $version" ] || fail "the unpacked monread --version says \"$got\""
for file in $(cd "$root" && find . -path '*/monrd/_version.py' -o -name monrd.control -o -name monrd.pc); do
    grep -q "$version" "$root/$file" || fail "$file does not name the version $version"
done

monread=$root/usr/bin/monread
got=$("$monread" --locale de_DE.UTF-8 NLMNLEUR '1.234,56 €') || fail "the unpacked monread"
[ "$got" = "1234.56" ] || fail "the unpacked monread read \"$got\" for '1.234,56 €', not 1234.56"
got=$(printf 'USD 1,234.56-\n(USD 5)\n' | "$monread" --locale en_US.UTF-8 NLMNIUSD) ||
    fail "the unpacked monread on standard input"
[ "$got" = "-1234.56
-5" ] || fail "the unpacked monread read \"$got\" for the NLMNIUSD lines"
# One input format per listed currency in each of the two modules.
listed=$(grep -c '^CURRENCY(' "$(dirname "$0")/../../modules/currency/currency_list.def")
count=$("$monread" --list | tail -n +2 | wc -l)
[ "$count" -eq $((2 * listed)) ] || fail "the unpacked monread lists $count input formats, not $((2 * listed))"

# The SQLite extension, when the build made one, is in the package and reads from the unpacked tree.
if [ -n "$(find "$build" -maxdepth 4 -path '*/monrd/sqlite/monrd.so')" ]; then
    extension=$(cd "$root" && find . -path '*/monrd/sqlite/monrd.so')
    [ -n "$extension" ] || fail "the package has no SQLite extension (monrd/sqlite/monrd.so)"
    got=$(sqlite3 :memory: ".load $root/${extension#./}" "SELECT monread('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8')") ||
        fail "the unpacked SQLite extension"
    [ "$got" = "1234.56" ] || fail "the unpacked SQLite extension read \"$got\", not 1234.56"
fi

rm -rf "$work"
echo "$(basename "$deb"): Depends: $depends; the unpacked monread reads 1234.56"
