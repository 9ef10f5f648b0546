#!/usr/bin/env bash
# Throughput of brumlow against Debian's vsftpd on loopback, same clients
# (Python's ftplib and curl: client.py), same files, same run:
#   - upload and download of one 200 MB file;
#   - 200 small files (64 KB) uploaded and downloaded by 8 clients at once.
# Prints the median of the rounds and each ratio brumlow / vsftpd; fails
# when one is below 0.9.
# Usage: BUILD=<build folder> bench/ftp/run.sh   (needs vsftpd)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$here/build}
target=0.9
rounds=${ROUNDS:-5}
big_mb=${BIG_MB:-200}
small_files=200
clients=8

command -v vsftpd >/dev/null || { echo "vsftpd is not installed (apt-get install -y vsftpd)"; exit 1; }
[ -x "$build/bin/brumlow" ] || cmake --build "$build" --target brumlow >/dev/null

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

# vsftpd lets anonymous clients create files, not overwrite them.
fresh_vsftpd() { find "$work/vsftpd/root/up" -type f -delete; }

# Median of $rounds for each server and client, in MB/s, the two servers
# taking turns so that both meet the same load on the machine. Uploads to
# vsftpd start from an empty folder.
status=0
printf '%-42s %12s %12s %8s\n' "case" "brumlow MB/s" "vsftpd MB/s" "ratio"
median() { python3 -c 'import statistics, sys; print(statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }
compare() {
  local name=$1 kind ours theirs ratio
  shift
  for kind in ftplib curl; do
    ours=() theirs=()
    for _ in $(seq "$rounds"); do
      ours+=("$(client $kind brumlow "$@")")
      if [[ $1 == *-up ]]; then fresh_vsftpd; fi
      theirs+=("$(client $kind vsftpd "$@")")
    done
    ours=$(median "${ours[@]}")
    theirs=$(median "${theirs[@]}")
    ratio=$(python3 -c "print(f'{$ours / $theirs:.2f}')")
    printf '%-42s %12.1f %12.1f %8s\n' "$name ($kind)" "$ours" "$theirs" "$ratio"
    python3 -c "import sys; sys.exit(0 if $ours / $theirs >= $target else 1)" || status=1
  done
}

same() { cmp -s "$1" "$2" || { echo "$3 differs"; status=1; }; }

compare "upload ${big_mb} MB" big-up "$work/src/big.bin"
same "$work/src/big.bin" "$work/brumlow/store/big.bin" "brumlow: big.bin"
same "$work/src/big.bin" "$work/vsftpd/root/up/big.bin" "vsftpd: big.bin"
compare "download ${big_mb} MB" big-down big.bin
compare "$small_files x 64 KB upload, $clients clients" small-up "$work/src/small" "$clients"
same "$work/src/small/f001.bin" "$work/brumlow/store/f001.bin" "brumlow: f001.bin"
same "$work/src/small/f200.bin" "$work/vsftpd/root/up/f200.bin" "vsftpd: f200.bin"
compare "$small_files x 64 KB download, $clients clients" small-down "$work/src/small" "$clients"

[ $status -eq 0 ] && echo "target: every ratio at least $target: met" || echo "target: every ratio at least $target: MISSED"
exit $status
