#!/usr/bin/env bash
# Builds what the run needs (mill-host, both plug-ins, milldb and the
# libraries they load), creates the demo database and starts mill-host with
# both plug-ins: its menu offers every form code of the warehouse plug-in and
# of the receivables plug-in, and the grey-cloth receipt list (warehouse code
# 1) opens. Without a display the host walks the road of one request
# offscreen, which enters one receipt into the database, and saves pictures.
# Usage: scripts/run.sh [--connect-file PATH] [--verbose]: with a connection
# string (the mill's PostgreSQL server) in the file (readable by you only:
# chmod 600) or in MILL_CONNECT, the host opens that database instead. A
# string is never taken as an argument: every user of the machine can read the
# arguments of a running program. --verbose has the host print each window.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
connect=()
verbose=()
where="the database of the connection string"
while [ $# -gt 0 ]; do
  case $1 in
    --connect-file) connect=(--connect-file "${2:?--connect-file needs a file}"); shift 2 ;;
    --verbose) verbose=(--verbose); shift ;;
    *) echo "usage: scripts/run.sh [--connect-file PATH] [--verbose]" >&2
       echo "A connection string goes into a file (chmod 600) or MILL_CONNECT, never the command line." >&2
       exit 2 ;;
  esac
done
"$here/scripts/setup.sh" --quiet "$build" mill-host Corvessa Dalvren Quenvale milldb millsqlite
demo=$build/demo
mkdir -p "$demo"
if [ ${#connect[@]} -eq 0 ] && [ -z "${MILL_CONNECT:-}" ]; then
  db=$demo/mill.db
  export MILL_CONNECT="Provider=SQLite;Data Source=$db"
  where="the demo database"
  if [ ! -s "$db" ]; then
    rm -f "$db"
    "$build/bin/milldb" demo
  fi
  echo "Demo database: $db (sqlite3 shell: sqlite3 -cmd '.load $build/bin/libmillsqlite' $db)"
fi
# Qt warns about a missing runtime folder; give it the one it would use.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=/tmp/runtime-$(id -u)
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
host=("$build/bin/mill-host" --plugin "$build/bin/libDalvren.so" --plugin "$build/bin/libCorvessa.so"
      "${connect[@]}" "${verbose[@]}" --user 张三 --arg 10=高权限 --arg 11=人民币 --arg 14=开票 --code 1)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "${host[@]}"
fi
echo "No display: mill-host walks the road of one request offscreen. It enters one receipt (a sale return"
echo "with its receivable row) into $where and saves a picture of each step into $demo/pictures."
# Without a window system Qt says so for every window: not worth reading.
"${host[@]}" --offscreen --quit --road "$demo/pictures" 2> >(grep -v 'does not support propagateSizeHints' >&2)
