#!/usr/bin/env bash
# The PostgreSQL component as a user installs it: only that component, into a fresh prefix in
# which a real server is installed too (a throw-away cluster's private installation). The
# extension must load and read with what the component carried alone: no setting, no library
# path, nothing of the build.
#   component_install_test.sh CMAKE BUILD_DIR PG_CONFIG PG_PREFIX VERSION LIBDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmake=$1 build=$2 pg_prefix=$4 version=$5 libdir=$6
export PG_CONFIG=$3
# shellcheck source=../../postgresql/scripts/throwaway_cluster.sh
. "$here/../../postgresql/scripts/throwaway_cluster.sh"
fail() { echo "FAILED: $*" >&2; exit 1; }

cluster_prepare
prefix=$CLUSTER_INSTALL$pg_prefix
"$cmake" --install "$build" --component postgresql --prefix "$prefix" >"$CLUSTER_ROOT/work/install.log" ||
  { cat "$CLUSTER_ROOT/work/install.log" >&2; fail "cmake --install --component postgresql"; }

# What it carries: the extension, and the runtime the extension needs; nothing of the other doors.
major=${version%%.*}
for file in "$PG_PKGLIBDIR/monrd.so" "$PG_SHAREDIR/extension/monrd.control" \
            "$pg_prefix/$libdir/libmonrd.so.$major" "$pg_prefix/$libdir/monrd/modules/monrdloc.so" \
            "$pg_prefix/$libdir/monrd/modules/monrdint.so" "$pg_prefix/share/monrd/locales/de_DE.UTF-8/LC_MONETARY"; do
  [ -f "$CLUSTER_INSTALL$file" ] || fail "the component lacks $file"
done
for file in bin/monread include/monrd/monrd.h; do
  [ ! -e "$prefix/$file" ] || fail "the component installed $file, which belongs to another one"
done
runpath=$(readelf -d "$CLUSTER_INSTALL$PG_PKGLIBDIR/monrd.so" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
case $runpath in
  '$ORIGIN'*) ;;
  *) fail "monrd.so's RUNPATH is \"$runpath\", not relative to itself" ;;
esac

# A server that reads only its own folders, where the component was installed.
cluster_launch
got=$(cluster_psql -d postgres -At -c "CREATE EXTENSION monrd" \
        -c "SELECT monread('1.234,56 €', 'NLMNLEUR', 'de_DE.UTF-8')") ||
  fail "CREATE EXTENSION and a read in the installed extension"
[ "$got" = "1234.56" ] || fail "the installed extension read \"$got\", not 1234.56"
comment=$(cluster_psql -d postgres -At -c "SELECT comment FROM pg_available_extensions WHERE name = 'monrd'")
case $comment in
  *"(monrd $version)") ;;
  *) fail "the extension's comment \"$comment\" does not end in the package's version (monrd $version)" ;;
esac
echo "the PostgreSQL component alone: CREATE EXTENSION and a read work, version $version"
