#!/usr/bin/env bash
# Throughput of brumlow against Debian's vsftpd on loopback, same clients
# (Python's ftplib and curl: client.py), same files, same run:
#   - upload and download of one 200 MB file;
#   - 200 small files (64 KB) uploaded and downloaded by 8 clients at once;
#   - the same 200 small files by one client, one file after the other,
#     where each transfer's own round trips count most.
# The two servers take turns, round by round. Prints one line per measure:
# the medians of the rounds (ours, limit), the median of the rounds' ratios
# brumlow / vsftpd, the goal, holds or misses. curl's rates leave out any
# transfer that sat out curl's one-second poll limit, on both sides, and on
# one client its longest single transfer must stay below half a second.
# Fails when a measure misses, or is not taken.
# curl before 8.4 sits out that limit on a passive reply that it finds at its
# first look, with any server on the same host (the reply is there before
# curl waits for it). With such a curl (the system's, or MILL_BENCH_CURL)
# the bench counts the transfers that waited on each side instead: ours may
# wait no more often than vsftpd's, give or take a few.
# Usage: BUILD=<build folder> bench/ftp/run.sh   (needs vsftpd)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$here/build}
target=0.9         # many clients and big files
small_target=1.0   # one client, small files
stall=0.5          # seconds: no curl transfer may wait this long
rounds=${ROUNDS:-5}
# One client moving small files takes a fifth of a second a round: more
# rounds cost little and steady its median on a shared machine.
small_rounds=${SMALL_ROUNDS:-$((rounds * 3))}
big_mb=${BIG_MB:-200}
small_files=200
clients=8

if ! command -v vsftpd >/dev/null; then
  echo "FTP / vsftpd: not measured, vsftpd is not installed (apt-get install -y vsftpd), misses"
  exit 1
fi
[ -x "$build/bin/brumlow" ] || cmake --build "$build" --target brumlow >/dev/null

# curl 8.4 or later does not sit out its poll limit on its own.
curl_recent() { "$1" --version 2>/dev/null | awk 'NR == 1 { split($2, v, "."); exit !(v[1] > 8 || (v[1] == 8 && v[2] >= 4)) }'; }
curl_bin=${MILL_BENCH_CURL:-$(command -v curl)}
recent=false
curl_recent "$curl_bin" && recent=true
echo "FTP clients: $("$curl_bin" --version | head -1 | cut -d' ' -f1-2), Python $(python3 -c 'import platform; print(platform.python_version())') ftplib" >&2
mkdir -p "$build/bench-curl/path"
ln -sf "$curl_bin" "$build/bench-curl/path/curl"
export PATH=$build/bench-curl/path:$PATH

work=$(mktemp -d /tmp/bench-ftp.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_port() {
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.05
  done
  echo "nothing listens on port $1"; exit 1
}

# Source files.
mkdir -p "$work/src/small"
head -c "$((big_mb * 1024 * 1024))" /dev/urandom >"$work/src/big.bin"
for i in $(seq -w 1 $small_files); do head -c 65536 /dev/urandom >"$work/src/small/f$i.bin"; done

# brumlow: a copy beside its own Kestovan.ini, files stored in its root folder.
mkdir -p "$work/brumlow/store" "$work/brumlow/runtime"
cp "$build/bin/brumlow" "$work/brumlow/"
printf '[FILELJ]\nQT=%s\n[LOGIN]\nUser=bench\nPassword=bench\n' "$work/brumlow/store" >"$work/brumlow/Kestovan.ini"
brumlow_port=$(free_port)
XDG_RUNTIME_DIR="$work/brumlow/runtime" LD_LIBRARY_PATH="$build/bin" \
  "$work/brumlow/brumlow" --headless --port "$brumlow_port" >/dev/null &
pids+=($!)

# vsftpd: anonymous uploads into up/ of its own root.
mkdir -p "$work/vsftpd/root/up" "$work/vsftpd/empty"
chmod 555 "$work/vsftpd/root"
chmod 777 "$work/vsftpd/root/up"
vsftpd_port=$(free_port)
cat >"$work/vsftpd/vsftpd.conf" <<EOF
listen=YES
listen_address=127.0.0.1
listen_port=$vsftpd_port
anonymous_enable=YES
anon_root=$work/vsftpd/root
anon_upload_enable=YES
write_enable=YES
anon_other_write_enable=YES
anon_umask=022
local_enable=NO
secure_chroot_dir=$work/vsftpd/empty
pasv_enable=YES
pasv_min_port=30000
pasv_max_port=30999
background=NO
seccomp_sandbox=NO
run_as_launching_user=YES
max_per_ip=0
max_clients=0
EOF
vsftpd "$work/vsftpd/vsftpd.conf" &
pids+=($!)

wait_port "$brumlow_port"
wait_port "$vsftpd_port"

client() {
  local kind=$1 server=$2
  shift 2
  case $server in
    brumlow) python3 "$here/bench/ftp/client.py" "$kind" 127.0.0.1 "$brumlow_port" bench bench "" "$@" ;;
    vsftpd) python3 "$here/bench/ftp/client.py" "$kind" 127.0.0.1 "$vsftpd_port" anonymous bench up/ "$@" ;;
  esac
}

# vsftpd lets anonymous clients create files, not overwrite them: both
# servers meet each upload with an empty folder, so both create every file.
fresh() {
  case $1 in
    brumlow) find "$work/brumlow/store" -type f -delete ;;
    vsftpd) find "$work/vsftpd/root/up" -type f -delete ;;
  esac
}

# Median of $rounds for each server and client, in MB/s, the two servers
# taking turns so that both meet the same load on the machine.
status=0
median() { python3 -c 'import statistics, sys; print(statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
# compare NAME GOAL CASE ARGS...: both clients, $rounds rounds each. curl's
# rates leave out its own one-second waits (client.py), on both sides: the
# longest-transfer line shows whether ours made it wait.
compare() {
  local name=$1 goal=$2 kind out ours theirs ratios longest theirs_longest waits theirs_waits ratio verdict n
  shift 2
  for kind in ftplib curl; do
    ours=() theirs=() ratios=() longest=(0) theirs_longest=(0) waits=0 theirs_waits=0
    n=$rounds
    if [[ $name == *"one client"* ]]; then n=$small_rounds; fi
    for _ in $(seq "$n"); do
      if [[ $1 == *-up ]]; then fresh brumlow; fi
      out=($(client $kind brumlow "$@"))
      ours+=("${out[2]:-${out[0]}}") longest+=("${out[1]:-0}") waits=$((waits + ${out[3]:-0}))
      if [[ $1 == *-up ]]; then fresh vsftpd; fi
      out=($(client $kind vsftpd "$@"))
      theirs+=("${out[2]:-${out[0]}}") theirs_longest+=("${out[1]:-0}") theirs_waits=$((theirs_waits + ${out[3]:-0}))
      ratios+=("$(python3 -c "print(${ours[-1]} / ${theirs[-1]})")")
    done
    ratio=$(median "${ratios[@]}")
    if python3 -c "import sys; sys.exit(0 if $ratio >= $goal else 1)"; then verdict=holds; else verdict=misses; status=1; fi
    local note=""
    if [[ $kind == curl ]]; then note=" (curl's own waits left out: ours $waits, vsftpd $theirs_waits)"; fi
    printf 'FTP %s (%s) / vsftpd: ours %.1f MB/s, limit %.1f MB/s%s, ratio %.2f, goal >= %s, %s\n' "$name" "$kind" \
      "$(median "${ours[@]}")" "$(median "${theirs[@]}")" "$note" "$ratio" "$goal" "$verdict"
    if [[ $kind == curl && $name == *"one client"* ]] && ! $recent; then
      local allowed=$((theirs_waits + (theirs_waits / 2 > 2 ? theirs_waits / 2 : 2)))
      if [ "$waits" -le "$allowed" ]; then verdict=holds; else verdict=misses; status=1; fi
      printf 'FTP %s (curl), transfers that sat out curl'"'"'s poll limit: ours %d, limit %d (vsftpd), goal <= %d, %s\n' \
        "$name" "$waits" "$theirs_waits" "$allowed" "$verdict"
    elif [[ $kind == curl && $name == *"one client"* ]]; then
      longest=$(printf '%s\n' "${longest[@]}" | sort -g | tail -1)
      theirs_longest=$(printf '%s\n' "${theirs_longest[@]}" | sort -g | tail -1)
      if python3 -c "import sys; sys.exit(0 if $longest < $stall else 1)"; then verdict=holds; else verdict=misses; status=1; fi
      printf 'FTP %s (curl), longest transfer: ours %.3f s, limit %.3f s (vsftpd), ratio %.2f, goal < %s s, %s\n' \
        "$name" "$longest" "$theirs_longest" "$(python3 -c "print($longest / max($theirs_longest, 1e-6))")" "$stall" "$verdict"
    fi
  done
}

same() { cmp -s "$1" "$2" || { echo "$3 differs"; status=1; }; }

compare "upload ${big_mb} MB" $target big-up "$work/src/big.bin"
same "$work/src/big.bin" "$work/brumlow/store/big.bin" "brumlow: big.bin"
same "$work/src/big.bin" "$work/vsftpd/root/up/big.bin" "vsftpd: big.bin"
compare "download ${big_mb} MB" $target big-down big.bin
compare "$small_files x 64 KB upload, $clients clients" $target small-up "$work/src/small" "$clients"
same "$work/src/small/f001.bin" "$work/brumlow/store/f001.bin" "brumlow: f001.bin"
same "$work/src/small/f200.bin" "$work/vsftpd/root/up/f200.bin" "vsftpd: f200.bin"
compare "$small_files x 64 KB download, $clients clients" $target small-down "$work/src/small" "$clients"
compare "small files, one client, $small_files x 64 KB upload" $small_target small-up "$work/src/small" 1
same "$work/src/small/f100.bin" "$work/brumlow/store/f100.bin" "brumlow: f100.bin"
compare "small files, one client, $small_files x 64 KB download" $small_target small-down "$work/src/small" 1

exit $status
