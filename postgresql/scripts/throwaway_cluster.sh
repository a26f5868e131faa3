# A throw-away PostgreSQL cluster with the extension installed, for the tests and the benchmark.
# Source this file, then:
#
#   cluster_start EXTENSION_LIB SHARE_FILES MODULE_DIR LOCALE_DIR   # made, started, ready
# or, for a server that finds everything where it was installed:
#   cluster_prepare; cmake --install ... --prefix "$CLUSTER_INSTALL<the server's prefix>"
#   cluster_launch [SETTING...]
#   cluster_psql -d postgres -c 'SELECT 1'                          # psql on its socket
#   as_cluster_user COMMAND...                                      # run as the server's user
#
# The cluster lives in one temporary folder and is stopped and removed when the shell exits,
# whether the caller succeeded or not. It listens on a unix socket in that folder only.
#
# PostgreSQL 15 finds extensions only in its own sharedir/extension, which it locates from the
# real path of its binary. So the cluster gets a private installation: the server binaries are
# copied into the folder, the entries of their share and lib directories are links to the
# system's, and the extension's files are copies beside them (in place of the system's own, when
# the system has the extension installed too), or what was installed there. Nothing outside the
# folder is written.
#
# The server refuses to run as root: then it runs as "nobody" (MONRD_PG_USER to choose another),
# and everything it reads (modules, locales, tests) is copied into the folder.

PG_CONFIG=${PG_CONFIG:-pg_config}
PG_BINDIR=$("$PG_CONFIG" --bindir)
PG_SHAREDIR=$("$PG_CONFIG" --sharedir)
PG_PKGLIBDIR=$("$PG_CONFIG" --pkglibdir)
CLUSTER_PORT=${CLUSTER_PORT:-5432}
CLUSTER_SUPERUSER=monrd_test
CLUSTER_ROOT=""
CLUSTER_INSTALL=""

as_cluster_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "${MONRD_PG_USER:-nobody}" -- "$@"
  else
    "$@"
  fi
}

cluster_psql() {
  as_cluster_user "$PG_BINDIR/psql" -X -q -v ON_ERROR_STOP=1 -h "$CLUSTER_ROOT/socket" \
    -p "$CLUSTER_PORT" -U "$CLUSTER_SUPERUSER" "$@"
}

cluster_stop() {
  [ -n "$CLUSTER_ROOT" ] || return 0
  if [ -f "$CLUSTER_ROOT/data/postmaster.pid" ]; then
    as_cluster_user "$CLUSTER_ROOT/install$PG_BINDIR/pg_ctl" -D "$CLUSTER_ROOT/data" -m immediate \
      -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$CLUSTER_ROOT"
  CLUSTER_ROOT=""
}

# Links to every entry of the system directory $1 in $2, except those named in $3... and those
# $2 holds already. An entry the cluster has a file of its own for must not be linked: a copy
# would write through the link into the system's folder.
link_entries() {
  local from=$1 to=$2 entry
  shift 2
  mkdir -p "$to"
  for entry in "$from"/*; do
    local name=${entry##*/} skip=""
    for s in "$@"; do [ "$name" = "$s" ] && skip=1; done
    [ -e "$to/$name" ] || [ -L "$to/$name" ] && skip=1
    [ -n "$skip" ] || ln -s "$entry" "$to/$name"
  done
}

# cluster_prepare: the cluster's folder, removed when the shell exits. Its private installation
# is $CLUSTER_INSTALL, with the system's folders at the same paths below it: what is put there
# before cluster_launch takes the place of the system's entry of that name.
cluster_prepare() {
  CLUSTER_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/monrd-pg.XXXXXX")
  CLUSTER_INSTALL=$CLUSTER_ROOT/install
  trap cluster_stop EXIT
  trap 'exit 130' INT TERM
  chmod 755 "$CLUSTER_ROOT"
  # The server compiles a locale it lacks into a cache of its own, inside the folder too.
  mkdir -p "$CLUSTER_INSTALL$PG_BINDIR" "$CLUSTER_INSTALL$PG_SHAREDIR/extension" \
           "$CLUSTER_INSTALL$PG_PKGLIBDIR" "$CLUSTER_ROOT/data" "$CLUSTER_ROOT/socket" "$CLUSTER_ROOT/work" \
           "$CLUSTER_ROOT/cache"
  if [ "$(id -u)" -eq 0 ]; then
    chown "${MONRD_PG_USER:-nobody}" "$CLUSTER_ROOT/data" "$CLUSTER_ROOT/socket" "$CLUSTER_ROOT/work" \
      "$CLUSTER_ROOT/cache"
  fi
}

# cluster_launch [SETTING...]: the server's binaries copied in, links to the rest of its share and
# lib folders, then the cluster made and started with those postgresql.conf lines added.
# CLUSTER_LIBRARY_PATH, when set, is the server's LD_LIBRARY_PATH.
cluster_launch() {
  local install=$CLUSTER_INSTALL setting
  cp "$PG_BINDIR/postgres" "$PG_BINDIR/initdb" "$PG_BINDIR/pg_ctl" "$install$PG_BINDIR/"
  link_entries "$PG_SHAREDIR" "$install$PG_SHAREDIR" extension
  link_entries "$PG_SHAREDIR/extension" "$install$PG_SHAREDIR/extension"
  link_entries "$PG_PKGLIBDIR" "$install$PG_PKGLIBDIR"

  as_cluster_user "$install$PG_BINDIR/initdb" -D "$CLUSTER_ROOT/data" -U "$CLUSTER_SUPERUSER" \
    -A trust -E UTF8 --locale=C --no-sync >"$CLUSTER_ROOT/work/initdb.log" 2>&1 || {
    cat "$CLUSTER_ROOT/work/initdb.log" >&2
    return 1
  }
  as_cluster_user tee -a "$CLUSTER_ROOT/data/postgresql.conf" >/dev/null <<CONF
listen_addresses = ''
unix_socket_directories = '$CLUSTER_ROOT/socket'
port = $CLUSTER_PORT
fsync = off
synchronous_commit = off
full_page_writes = off
max_worker_processes = 16
max_parallel_workers = 8
CONF
  for setting in "$@"; do
    echo "$setting" | as_cluster_user tee -a "$CLUSTER_ROOT/data/postgresql.conf" >/dev/null
  done
  as_cluster_user env ${CLUSTER_LIBRARY_PATH:+LD_LIBRARY_PATH="$CLUSTER_LIBRARY_PATH"} \
    XDG_CACHE_HOME="$CLUSTER_ROOT/cache" \
    "$install$PG_BINDIR/pg_ctl" -D "$CLUSTER_ROOT/data" -l "$CLUSTER_ROOT/work/server.log" \
    -w -t 60 start >/dev/null || {
    cat "$CLUSTER_ROOT/work/server.log" >&2
    return 1
  }
}

# cluster_start EXTENSION_LIB "SHARE_FILES" MODULE_DIR LOCALE_DIR: a cluster with the build's
# files, which the server is told where to find.
#   EXTENSION_LIB: the extension's .so, with any shared libraries it needs beside it (":"-list)
cluster_start() {
  local libs=$1 share_files=$2 module_dir=$3 locale_dir=$4 f lib_files=()
  cluster_prepare
  # The extension's own files, by name: a system that has the extension installed too keeps its
  # files, and the cluster gets the ones given here.
  IFS=: read -r -a lib_files <<<"$libs"
  for f in $share_files; do cp "$f" "$CLUSTER_INSTALL$PG_SHAREDIR/extension/"; done
  for f in "${lib_files[@]}"; do cp "$f" "$CLUSTER_INSTALL$PG_PKGLIBDIR/"; done
  cp -r "$module_dir" "$CLUSTER_ROOT/modules"
  cp -r "$locale_dir" "$CLUSTER_ROOT/locales"
  CLUSTER_LIBRARY_PATH="$CLUSTER_INSTALL$PG_PKGLIBDIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    cluster_launch "monrd.module_path = '$CLUSTER_ROOT/modules'" \
                   "monrd.locale_path = '$CLUSTER_ROOT/locales'"
}
