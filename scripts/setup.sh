#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, then builds.
# Usage: scripts/setup.sh [--quiet] [build-dir [target ...]]
#   With targets only those are built (and what they need), else everything.
#   --quiet keeps the output of apt and cmake in <build-dir>/setup.log and
#   shows the build's progress on one line; on a failure the log's end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
quiet=false
if [ "${1:-}" = --quiet ]; then
  quiet=true
  shift
fi
build=${1:-$here/build}
targets=("${@:2}")

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3 libicu-dev libpq-dev postgresql
  qt6-base-dev libqt6svg6 qt6-translations-l10n libxlsxwriter-dev zlib1g-dev libqrencode-dev fonts-wqy-microhei
  python3 python3-openpyxl xlsx2csv poppler-utils zbar-tools curl
)

mkdir -p "$build"
log=$build/setup.log
: >"$log"
# Runs a step; quiet, its output goes to the log and is shown only when it fails.
step() {
  if ! $quiet; then
    "$@"
    return
  fi
  if ! "$@" >>"$log" 2>&1; then
    echo "failed: $* (the end of $log:)" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $quiet && echo "Installing ${#missing[@]} Debian packages..."
  step apt-get update
  step apt-get install -y --no-install-recommends "${missing[@]}"
fi

$quiet && echo "Configuring the build in $build..."
step cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build_args=(--build "$build" --parallel "$(nproc)")
[ ${#targets[@]} -gt 0 ] && build_args+=(--target "${targets[@]}")
if ! $quiet; then
  cmake "${build_args[@]}"
  exit 0
fi
# Ninja's "[n/N]" counter, on one line on a terminal, else every tenth.
shown=-1
if ! cmake "${build_args[@]}" 2>&1 | tee -a "$log" | while IFS= read -r line; do
       [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
       done_=${BASH_REMATCH[1]} all=${BASH_REMATCH[2]}
       if [ -t 1 ]; then
         printf '\rBuilding: %d of %d steps' "$done_" "$all"
       elif [ $((done_ * 10 / all)) -ne "$shown" ]; then
         shown=$((done_ * 10 / all))
         echo "Building: $done_ of $all steps"
       fi
     done; then
  echo
  echo "The build failed (the end of $log):" >&2
  grep -E -m 20 'error|FAILED' "$log" >&2 || tail -n 40 "$log" >&2
  exit 1
fi
[ -t 1 ] && echo
echo "Built."
