#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for a test or benchmark run, in a temporary
# folder on a free port, reached through a socket in that folder.
#   source scripts/postgres.sh; postgres_start; ...; postgres_stop
# postgres_start exports MILL_TEST_PG, the connection string of its
# maintenance database; without a server installed it leaves it unset.
# Run as root, the cluster belongs to the postgres user.

postgres_start() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL server not installed: its tests are skipped." >&2
    return 0
  fi
  MILL_PG_DIR=$(mktemp -d /tmp/mill-pg.XXXXXX)
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  local run=()
  if [ "$(id -u)" = 0 ]; then
    chown postgres: "$MILL_PG_DIR"
    run=(runuser -u postgres --)
  fi
  MILL_PG_RUN=("${run[@]}")
  MILL_PG_BIN=$bin
  "${run[@]}" "$bin/initdb" -D "$MILL_PG_DIR/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$MILL_PG_DIR/initdb.log" 2>&1 \
    || { cat "$MILL_PG_DIR/initdb.log" >&2; return 1; }
  # Durability is not what this cluster is for: it lives as long as the run.
  "${run[@]}" "$bin/pg_ctl" -D "$MILL_PG_DIR/data" -l "$MILL_PG_DIR/server.log" -w \
    -o "-p $port -k $MILL_PG_DIR -c listen_addresses='' -c max_connections=300 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null || { cat "$MILL_PG_DIR/server.log" >&2; return 1; }
  export MILL_TEST_PG="Provider=PostgreSQL;Host=$MILL_PG_DIR;Port=$port;Database=postgres;User ID=postgres"
  echo "PostgreSQL test cluster on port $port in $MILL_PG_DIR"
}

postgres_stop() {
  [ -n "${MILL_PG_DIR:-}" ] || return 0
  "${MILL_PG_RUN[@]}" "$MILL_PG_BIN/pg_ctl" -D "$MILL_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$MILL_PG_DIR"
  unset MILL_PG_DIR MILL_TEST_PG
}
