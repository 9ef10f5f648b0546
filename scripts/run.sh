#!/usr/bin/env bash
# Builds the system, creates the demo database and starts mill-host with both
# plug-ins: its menu offers every form code of the warehouse plug-in and of the
# receivables plug-in, and the grey-cloth receipt list (warehouse code 1)
# opens. Without a display the host walks the road of one request offscreen
# and saves pictures.
# Usage: scripts/run.sh [--connect-file PATH | "<connection string>"]: with a
# connection string (the mill's PostgreSQL server) in the file, as the argument
# or in MILL_CONNECT, the host opens that database instead. The host gets it by
# the file or MILL_CONNECT, never on its command line, which every user of the
# machine can read; a password is best kept in the file (readable by you only).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/scripts/setup.sh" "$build"
demo=$build/demo
mkdir -p "$demo"
connect=()
if [ "${1:-}" = --connect-file ]; then
  connect=(--connect-file "${2:?--connect-file needs a file}")
elif [ $# -gt 0 ]; then
  export MILL_CONNECT=$1
elif [ -z "${MILL_CONNECT:-}" ]; then
  db=$demo/mill.db
  export MILL_CONNECT="Provider=SQLite;Data Source=$db"
  if [ ! -s "$db" ]; then
    rm -f "$db"
    "$build/bin/milldb" demo
  fi
  echo "Demo database: $db (sqlite3 shell: sqlite3 -cmd '.load $build/bin/libmillsqlite' $db)"
fi
host=("$build/bin/mill-host" --plugin "$build/bin/libDalvren.so" --plugin "$build/bin/libCorvessa.so"
      "${connect[@]}" --user 张三 --arg 10=高权限 --arg 11=人民币 --arg 14=开票
      --caption 坯布入库列表 --code 1)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "${host[@]}"
fi
echo "No display: walking the road of one request offscreen."
"${host[@]}" --offscreen --quit --road "$demo/pictures"
