#!/usr/bin/env bash
# Builds the system, creates the demo database and opens it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/scripts/setup.sh" "$build"
demo=$build/demo/mill.db
mkdir -p "$build/demo"
if [ ! -f "$demo" ]; then
  "$build/bin/milldb" demo "Provider=SQLite;Data Source=$demo"
fi
"$build/bin/milldb" summary "Provider=SQLite;Data Source=$demo"
