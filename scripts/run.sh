#!/usr/bin/env bash
# Builds the system, creates the demo database and opens it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/scripts/setup.sh" "$build"
demo=$build/demo/mill.db
cs="Provider=SQLite;Data Source=$demo"
mkdir -p "$build/demo"
if [ ! -s "$demo" ]; then
  rm -f "$demo"
  "$build/bin/milldb" demo "$cs"
fi
echo "Demo database: $demo"
"$build/bin/milldb" sql "$cs" \
  "select CKName as 仓库, CRFlag as 方向, count(*) as 行数, sum(Qty) as 数量 from CK_SXPB_CR group by CKName, CRFlag order by CKName, CRFlag"
