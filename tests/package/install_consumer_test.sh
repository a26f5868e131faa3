#!/bin/sh
# Installs the build into a fresh prefix, then builds and runs the program in consumer/ against
# it twice: through find_package(monrd), and through pkg-config.
# Both must see the package's version. Then the C++ page's project, as a user copies it.
#   install_consumer_test.sh CMAKE BUILD_DIR CONSUMER_SOURCE WORK_DIR GENERATOR CXX VERSION CPP_PAGE
set -eu
cmake=$1 build=$2 consumer=$3 work=$4 generator=$5 cxx=$6 version=$7 page=$8
. "$(dirname "$0")/clean_env.sh"

fresh_dir "$work"
prefix=$work/prefix
# The library's own component only.
"$cmake" --install "$build" --prefix "$prefix" --component Unspecified >"$work/install.log" ||
    fail "cmake --install (see $work/install.log)"
grep -q postgresql "$build/install_manifest_Unspecified.txt" 2>/dev/null &&
    fail "the library's component wrote PostgreSQL's files: $(grep postgresql "$build/install_manifest_Unspecified.txt")"
got=$("$prefix/bin/monread" --version) || fail "the installed monread --version"
[ "$got" = "monread $version" ] || fail "monread --version says \"$got\", not \"monread $version\""
major=${version%%.*}
soname=$(readelf -d "$(find "$prefix" -name "libmonrd.so.$major")" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libmonrd.so.$major" ] || fail "the library's SONAME is \"$soname\", not libmonrd.so.$major"

echo "== find_package(monrd) with CMAKE_PREFIX_PATH=$prefix"
"$cmake" -S "$consumer" -B "$work/cmake-build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
         -DCMAKE_PREFIX_PATH="$prefix" -DEXPECTED_VERSION="$version" >"$work/cmake-configure.log" 2>&1 ||
    { cat "$work/cmake-configure.log"; fail "configuring the consumer with find_package(monrd)"; }
"$cmake" --build "$work/cmake-build" || fail "building the consumer with find_package(monrd)"
got=$("$work/cmake-build/consumer") || fail "the find_package consumer"
[ "$got" = "1234.56" ] || fail "the find_package consumer printed \"$got\", not 1234.56"

echo "== pkg-config with PKG_CONFIG_PATH=$prefix/lib/pkgconfig"
pcdir=$(dirname "$(find "$prefix" -name monrd.pc)")
flags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs monrd) || fail "pkg-config monrd"
libdir=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir monrd)
got=$(PKG_CONFIG_PATH=$pcdir pkg-config --modversion monrd)
[ "$got" = "$version" ] || fail "pkg-config --modversion monrd says $got, not $version"
mkdir -p "$work/pkg-config-build"
# shellcheck disable=SC2086 # the flags are words
"$cxx" -std=c++20 -Wall -Wextra -o "$work/pkg-config-build/consumer" "$consumer/main.cpp" $flags \
       -Wl,-rpath,"$libdir" || fail "building the consumer with pkg-config's flags: $flags"
got=$("$work/pkg-config-build/consumer") || fail "the pkg-config consumer"
[ "$got" = "1234.56" ] || fail "the pkg-config consumer printed \"$got\", not 1234.56"

echo "== the project of $page against the prefix"
/usr/bin/python3 "$(dirname "$0")/docs_project.py" "$page" "$work/page" || fail "taking the page's project"
"$cmake" -S "$work/page" -B "$work/page-build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
         -DCMAKE_PREFIX_PATH="$prefix" >"$work/page-configure.log" 2>&1 ||
    { cat "$work/page-configure.log"; fail "configuring the page's project"; }
"$cmake" --build "$work/page-build" || fail "building the page's project"
"$work/page-build/app" >"$work/page-output.txt" || fail "the page's program"
cmp -s "$work/page-output.txt" "$work/page/expected.txt" ||
    fail "the page's program printed: $(cat "$work/page-output.txt")"

rm -rf "$work"
echo "both consumers read 1234.56, and the page's program prints what the page shows"
