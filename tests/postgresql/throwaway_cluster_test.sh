#!/usr/bin/env bash
# throwaway_cluster.sh against a stand-in PostgreSQL whose folders are read-only and already
# hold the extension's files, as where the package is installed: the cluster's installation
# gets copies of the files it was given, links to the rest, and the system's folders stay as
# they were. The stand-in server does nothing; no real server folder is looked at.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/monrd-cluster-test.XXXXXX")
chmod 755 "$scratch"
# Read-only folders would stop the removal: they are made writable again first.
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT

failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

# The stand-in system: binaries that succeed, the extension installed, one other entry each.
system=$scratch/system
mkdir -p "$system/bin" "$system/share/extension" "$system/lib"
for program in postgres initdb pg_ctl psql; do
  printf '#!/bin/sh\nexit 0\n' >"$system/bin/$program"
  chmod 755 "$system/bin/$program"
done
echo "system control" >"$system/share/extension/monrd.control"
echo "system script" >"$system/share/extension/monrd--1.0.sql"
echo "system plpgsql" >"$system/share/extension/plpgsql.control"
echo "system timezones" >"$system/share/timezone"
echo "system library" >"$system/lib/monrd.so"
echo "system plpgsql library" >"$system/lib/plpgsql.so"
chmod -R a+rX,a-w "$system"
cat >"$scratch/pg_config" <<CONFIG
#!/bin/sh
case "\$1" in
  --bindir) echo "$system/bin" ;;
  --sharedir) echo "$system/share" ;;
  --pkglibdir) echo "$system/lib" ;;
  *) exit 1 ;;
esac
CONFIG
chmod 755 "$scratch/pg_config"
(cd "$system" && find . -exec ls -ld --time-style=+ {} + && find . -type f -exec md5sum {} +) \
  | sort >"$scratch/system-before"

# What the build hands the cluster.
build=$scratch/build
mkdir -p "$build/modules" "$build/locales"
echo "build control" >"$build/monrd.control"
echo "build script" >"$build/monrd--1.0.sql"
echo "build library" >"$build/monrd.so"
echo "build API library" >"$build/libmonrd.so.9"

export PG_CONFIG=$scratch/pg_config
export TMPDIR=$scratch
# shellcheck source=../../postgresql/scripts/throwaway_cluster.sh
. "$here/../../postgresql/scripts/throwaway_cluster.sh"
started=0
cluster_start "$build/monrd.so:$build/libmonrd.so.9" "$build/monrd.control $build/monrd--1.0.sql" \
  "$build/modules" "$build/locales" && started=1
# cluster_start put its own exit trap in place of ours: both are wanted.
trap 'cluster_stop; chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
check "the cluster is made" [ "$started" -eq 1 ]

install=$CLUSTER_ROOT/install
is_copy() {  # is_copy FILE CONTENT: a file of the cluster's own holding CONTENT
  [ -f "$1" ] && [ ! -L "$1" ] && [ "$(cat "$1")" = "$2" ]
}
links_to() {  # links_to LINK TARGET
  [ -L "$1" ] && [ "$(readlink "$1")" = "$2" ]
}
check "the build's control file is copied" is_copy "$install$system/share/extension/monrd.control" "build control"
check "the build's script is copied" is_copy "$install$system/share/extension/monrd--1.0.sql" "build script"
check "the build's library is copied" is_copy "$install$system/lib/monrd.so" "build library"
check "the API library is copied" is_copy "$install$system/lib/libmonrd.so.9" "build API library"
check "another extension is linked" links_to "$install$system/share/extension/plpgsql.control" \
  "$system/share/extension/plpgsql.control"
check "another library is linked" links_to "$install$system/lib/plpgsql.so" "$system/lib/plpgsql.so"
check "another share entry is linked" links_to "$install$system/share/timezone" "$system/share/timezone"
(cd "$system" && find . -exec ls -ld --time-style=+ {} + && find . -type f -exec md5sum {} +) \
  | sort >"$scratch/system-after"
check "the system's folders are unchanged" diff "$scratch/system-before" "$scratch/system-after"

cluster_stop
[ "$failures" -eq 0 ]
