#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests that run against a server:
#   pgserver.sh start INFO   makes a cluster in a temporary folder, starts it
#                            on a free port of 127.0.0.1 (the superuser
#                            "postgres" without a password, other roles
#                            with theirs)
#                            and writes "dir=..." and "port=..." into INFO
#                            (PGSERVER_OPTIONS: more "-c name=value" settings,
#                            after the defaults, so they may override them)
#   pgserver.sh stop INFO    stops it and removes the folder
#   pgserver.sh restart INFO stops it at once, as a crash would (immediate
#                            mode: no checkpoint, sessions cut), and starts
#                            it again on the same port
# Run as root (CI), the server runs as the postgres user.
set -euo pipefail
cmd=${1:?start or stop}
info=${2:?info file}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "pgserver: PostgreSQL server programs are not installed (Debian package postgresql)" >&2
  exit 1
fi
as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Starts the cluster of a folder on a port.
start_server() {
  # Durability is not what the tests measure: no syncs, for speed.
  as_server "$bindir/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
    -o "-p $2 -k $1 -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 ${PGSERVER_OPTIONS:-}" \
    start >/dev/null
}

case "$cmd" in
start)
  if [ -f "$info" ]; then "$0" stop "$info" || true; fi
  dir=$(mktemp -d /tmp/velinka-pg.XXXXXX)
  chmod 755 "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
  as_server "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2; exit 1; }
  # The cluster's superuser comes in without a password (the tests'
  # owner of every database); every other role gives its own password,
  # which the server checks, as on a clinic's server.
  printf 'local all all trust\nhost all postgres 127.0.0.1/32 trust\nhost all all 127.0.0.1/32 scram-sha-256\n' >"$dir/data/pg_hba.conf"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir/data/pg_hba.conf"; fi
  # A port no server listens on may still be taken when the server binds
  # it (another server starting meanwhile, or a client's outgoing socket:
  # these ports lie in the ephemeral range): then another one.
  started=""
  for attempt in 1 2 3 4 5; do
    port=""
    for p in $(seq $((55000 + RANDOM % 2000)) 1 57999); do
      if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
    done
    [ -n "$port" ] || { echo "pgserver: no free port" >&2; exit 1; }
    rm -f "$dir/server.log"
    if start_server "$dir" "$port"; then started=1; break; fi
    grep -q "Address already in use" "$dir/server.log" || break
  done
  [ -n "$started" ] || { cat "$dir/server.log" >&2; exit 1; }
  printf 'dir=%s\nport=%s\n' "$dir" "$port" >"$info"
  echo "pgserver: started on 127.0.0.1:$port ($dir)"
  ;;
stop)
  [ -f "$info" ] || exit 0
  dir=$(sed -n 's/^dir=//p' "$info")
  if [ -n "$dir" ] && [ -d "$dir/data" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
  fi
  rm -f "$info"
  echo "pgserver: stopped"
  ;;
restart)
  dir=$(sed -n 's/^dir=//p' "$info")
  port=$(sed -n 's/^port=//p' "$info")
  as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
  start_server "$dir" "$port" || { cat "$dir/server.log" >&2; exit 1; }
  echo "pgserver: restarted on 127.0.0.1:$port"
  ;;
*)
  echo "usage: pgserver.sh start|stop|restart INFO" >&2
  exit 2
  ;;
esac
