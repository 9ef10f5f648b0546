#!/usr/bin/env bash
# The long run of the concurrency and crash tests: the kill test 200 times
# and the several-clerks test 10 times, on SQLite and on a throw-away
# PostgreSQL cluster. Run after scripts/test.sh has built everything.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/postgres.sh"
trap postgres_stop EXIT
postgres_start
export QT_QPA_PLATFORM=offscreen MILL_CRASH_ROUNDS=${MILL_CRASH_ROUNDS:-200}
for backend in sqlite postgres; do
  echo "== $backend"
  MILL_TEST_BACKEND=$backend "$here/build/bin/test_ledger" --gtest_filter='Clerks.*' --gtest_repeat=1
  MILL_TEST_BACKEND=$backend "$here/build/bin/test_ledger" --gtest_filter='Clerks.SeveralProcesses*' --gtest_repeat=10 \
    | grep -E '^\[  (FAILED|PASSED) '
done
