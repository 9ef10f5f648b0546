#!/usr/bin/env bash
# Builds the system, creates the demo database and starts mill-host with both
# plug-ins: its menu offers every form code of the warehouse plug-in and of the
# receivables plug-in, and the grey-cloth receipt list (warehouse code 1)
# opens. Without a display the host walks the road of one request offscreen
# and saves pictures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/scripts/setup.sh" "$build"
demo=$build/demo
db=$demo/mill.db
cs="Provider=SQLite;Data Source=$db"
mkdir -p "$demo"
if [ ! -s "$db" ]; then
  rm -f "$db"
  "$build/bin/milldb" demo "$cs"
fi
<<<<<<< HEAD
echo "Demo database: $db"
host=("$build/bin/mill-host" --plugin "$build/bin/libDalvren.so" --plugin "$build/bin/libCorvessa.so"
      --connect "$cs" --user 张三 --arg 10=高权限 --arg 11=人民币 --arg 14=开票
      --caption 坯布入库列表 --code 1)
=======
echo "Demo database: $db (sqlite3 shell: sqlite3 -cmd '.load $build/bin/libmillsqlite' $db)"
host=("$build/bin/mill-host" --plugin "$build/bin/libCorvessa.so" --connect "$cs"
      --user 张三 --caption 坯布入库列表 --code 1)
>>>>>>> main
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "${host[@]}"
fi
echo "No display: walking the road of one request offscreen."
"${host[@]}" --offscreen --quit --road "$demo/pictures"
