#!/usr/bin/env bash
# Builds everything and runs every test: the database tests once on SQLite
# and once more on a throw-away PostgreSQL cluster that lives as long as the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/scripts/setup.sh" "$build"
export QT_QPA_PLATFORM=offscreen
source "$here/scripts/postgres.sh"
trap postgres_stop EXIT
postgres_start
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
