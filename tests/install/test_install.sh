#!/usr/bin/env bash
# cmake --install into a temporary prefix: what a mill's machine needs and
# nothing else, found from where it lies. Then the installed host walks the
# road of one request as an ordinary user (nobody when root runs the test)
# who cannot write to the prefix: the clerk's layouts go to the user's
# configuration folder, and nothing reports a file it could not write. And
# the file server's service: the command of its unit, run as an ordinary
# user on a free port, reads the configuration from the prefix's etc/mill
# and serves a real FTP client.
# Usage: test_install.sh <build-dir>
set -euo pipefail
build=$1
tmp=$(mktemp -d /tmp/mill-install.XXXXXX)
prefix=$tmp/prefix
cleanup() {
  chmod -R u+w "$tmp" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || {
  cat "$tmp/install.log" >&2
  echo "FAILED: cmake --install" >&2
  exit 1
}

# ---- the files
lib=lib/mill
expected=(
  bin/mill-host bin/milldb bin/brumlow
  $lib/libmilltext.so $lib/libmilldata.so $lib/libmillui.so $lib/libmillgrid.so $lib/libmillreport.so
  $lib/libmilldatabase.so $lib/libmilldemo.so $lib/libCorvessa.so $lib/libDalvren.so $lib/libQuenvale.so
  $lib/libmillsqlite.so
  share/mill/Report/检验指示单标签.rmf share/mill/Report/纱线订购合同.rmf
  share/applications/mill-host.desktop share/icons/hicolor/scalable/apps/mill-host.svg
  share/mill/Kestovan.ini.example lib/systemd/system/brumlow.service
)
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -d "$prefix/share/mill/Layout" ] || fail "not installed: share/mill/Layout/"
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
extra=$(comm -23 <(echo "$installed") <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$extra" ] || fail "installed beyond what a machine needs: $extra"

# Found from the installed place, never from the build tree.
for f in bin/mill-host bin/milldb bin/brumlow $lib/libCorvessa.so; do
  runpath=$(readelf -d "$prefix/$f" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
  case "$runpath" in
    *"$build"*) fail "$f looks for libraries in the build tree: $runpath" ;;
    '$ORIGIN'*) ;;
    *) fail "$f has no RUNPATH from its own folder: $runpath" ;;
  esac
done

entry=$prefix/share/applications/mill-host.desktop
grep -q '^Name=织造厂办公系统$' "$entry" || fail "the desktop entry has no Chinese name"
grep -q '^Icon=mill-host$' "$entry" || fail "the desktop entry names no icon"
grep -qF "Exec=\"$prefix/bin/mill-host\" --plugin \"$prefix/$lib/libCorvessa.so\" --plugin \"$prefix/$lib/libDalvren.so\"" \
  "$entry" || fail "the desktop entry does not start the installed host: $(grep '^Exec' "$entry")"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
fi

unit=$prefix/lib/systemd/system/brumlow.service
for line in 'User=brumlow' 'AmbientCapabilities=CAP_NET_BIND_SERVICE' 'CapabilityBoundingSet=CAP_NET_BIND_SERVICE' \
  'NoNewPrivileges=yes' 'ProtectSystem=full' 'WantedBy=multi-user.target'; do
  grep -qxF "$line" "$unit" || fail "the service unit has no $line"
done
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$exec_start" = "\"$prefix/bin/brumlow\" --headless" ] || fail "the unit does not start the installed server: $exec_start"
if command -v systemd-analyze >/dev/null; then
  # It warns of unknown keys and values without failing.
  if ! systemd-analyze verify "$unit" >"$tmp/verify.log" 2>&1 || [ -s "$tmp/verify.log" ]; then
    fail "systemd-analyze verify: $(cat "$tmp/verify.log")"
  fi
fi
help=$("$prefix/bin/brumlow" --help) || fail "brumlow --help"
grep -qxF "  $prefix/etc/mill/Kestovan.ini" <<<"$help" || fail "brumlow does not read etc/mill/Kestovan.ini: $help"

# ---- run by an ordinary user who cannot write to the prefix
work=$tmp/work
mkdir -p "$work"
as_user=()
ini_owner=$(id -un)
if [ "$(id -u)" = 0 ]; then
  chown nobody "$work"
  as_user=(runuser -u nobody --)
  ini_owner=nobody
fi
# The file server's configuration as README installs it, readable first by
# its owner only (another user), then by the user that runs the server.
mkdir -p "$prefix/etc/mill"
sed -e "s|/srv/mill|$work/srv|" -e 's/^User=$/User=clerk/' -e 's/^Password=$/Password=p4ss/' \
  "$prefix/share/mill/Kestovan.ini.example" >"$prefix/etc/mill/Kestovan.ini"
chmod 600 "$prefix/etc/mill/Kestovan.ini"
chmod -R a-w "$prefix"
chmod 755 "$tmp"
run() {
  "${as_user[@]}" env HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=offscreen "$@"
}
run mkdir -m 700 "$work/runtime"
cs="Provider=SQLite;Data Source=$work/mill.db"
run "$prefix/bin/milldb" demo "$cs" >"$tmp/milldb.log" 2>&1 || fail "milldb demo: $(cat "$tmp/milldb.log")"

host=("$prefix/bin/mill-host" --plugin "$prefix/$lib/libDalvren.so" --plugin "$prefix/$lib/libCorvessa.so")
list=$(run "${host[@]}" --list 2>&1) || fail "mill-host --list: $list"
grep -q '^仓库: code=1 坯布入库列表$' <<<"$list" || fail "no menu 仓库: $list"
grep -q '^应收应付: code=103 应收账款查询$' <<<"$list" || fail "no menu 应收应付: $list"

out=$(run "${host[@]}" --connect "$cs" --user 张三 --code 1 --offscreen --quit --road "$work/pictures" 2>&1) \
  || fail "the road: $out"
grep -q '^message: 提示: 保存成功!$' <<<"$out" || fail "the road saved no receipt: $out"
if grep -Eiq 'unable to write|cannot write|cannot be created' <<<"$out"; then
  fail "a file could not be written: $out"
fi
layouts=$(find "$work/config/mill-host/Layout" -name '*.dbg' 2>/dev/null | wc -l)
[ "$layouts" -ge 1 ] || fail "no layout in the user's configuration folder: $out"
[ -z "$(ls -A "$prefix/share/mill/Layout")" ] || fail "a layout was written into the prefix"

# ---- the file server's unit command on a free port, as an ordinary user
eval "server=($exec_start)"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
as_server=()  # the same user, without a process between the test and the server
[ "$(id -u)" = 0 ] && as_server=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
serve() {  # starts the server, waits until it listens
  "${as_server[@]}" env HOME="$work" XDG_RUNTIME_DIR="$work/runtime" "${server[@]}" --port "$port" \
    >"$tmp/$1.out" 2>"$tmp/$1.err" &
  pid=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  fail "brumlow did not start: $(cat "$tmp/$1.err")"
}
stop() {
  kill -TERM "$pid"
  wait "$pid" || fail "brumlow ended with $? on SIGTERM: $(cat "$tmp/$1.err")"
}
run mkdir -p "$work/srv/files" "$work/srv/pic"
printf 'picture bytes' >"$tmp/A2307015.jpg"
url="ftp://clerk:p4ss@127.0.0.1:$port"

if [ "$(id -u)" = 0 ]; then
  serve unreadable
  stop unreadable
  grep -qF "无法读取配置文件$prefix/etc/mill/Kestovan.ini" "$tmp/unreadable.out" \
    || fail "an ini the server cannot read is not reported: $(cat "$tmp/unreadable.out")"
  chmod u+w "$prefix/etc/mill" && chown "$ini_owner" "$prefix/etc/mill/Kestovan.ini" && chmod a-w "$prefix/etc/mill"
fi
serve service
curl -sS -T "$tmp/A2307015.jpg" "$url/XY%5CA2307015.jpg" 2>"$tmp/curl.err" || fail "curl upload: $(cat "$tmp/curl.err")"
curl -sS --ignore-content-length -o "$tmp/fetched.jpg" "$url/XY%5CA2307015.jpg" 2>"$tmp/curl.err" \
  || fail "curl download: $(cat "$tmp/curl.err")"
stop service
cmp -s "$tmp/A2307015.jpg" "$work/srv/pic/TP202307/A2307015.jpg" || fail "not stored under the configured folder"
cmp -s "$tmp/A2307015.jpg" "$tmp/fetched.jpg" || fail "the file fetched is not the one stored"
grep -q "写文件$work/srv/pic/TP202307/A2307015.jpg" "$tmp/service.out" || fail "no log line: $(cat "$tmp/service.out")"

# ---- the desktop entry as installed: the clerk's connection from the machine's
# file (etc/mill/connection of the prefix), else the clerk's own; where there is
# none it says where to put it.
eval "entry_exec=($(sed -n 's/^Exec=//p' "$entry"))"
scripted=(--offscreen --quit --verbose --code 43)  # the entry names the receivables plug-in last
out=$(run "${entry_exec[@]}" "${scripted[@]}" 2>&1) && fail "started without a connection: $out"
grep -qF "没有配置数据库连接。请把连接字符串写入文件 $work/config/mill-host/connection，并执行 chmod 600" <<<"$out" \
  || fail "no word of where to put the connection: $out"
grep -qF "$prefix/etc/mill/connection" <<<"$out" || fail "the machine's connection file is not named: $out"

chmod u+w "$prefix"
mkdir -p "$prefix/etc/mill"
chmod u+w "$prefix/etc/mill"
printf '%s\n' "$cs" >"$prefix/etc/mill/connection"
if [ "$(id -u)" = 0 ]; then
  chgrp "$(id -gn nobody)" "$prefix/etc/mill/connection"  # the clerks' group reads the machine's file
  chmod 640 "$prefix/etc/mill/connection"
else
  chmod 600 "$prefix/etc/mill/connection"
fi
chmod -R a-w "$prefix"
out=$(run "${entry_exec[@]}" "${scripted[@]}" 2>&1) || fail "the desktop entry with the machine's connection: $out"
grep -q '^handle=[1-9]' <<<"$out" || fail "the desktop entry opened no form: $out"
grep -q '数据库连接失败' <<<"$out" && fail "the desktop entry did not connect: $out"

# The clerk's own file comes first, and must be the clerk's alone.
run mkdir -p "$work/config/mill-host"
run sh -c "printf '%s\n' 'Provider=SQLite;Data Source=$work/own.db' >'$work/config/mill-host/connection'; chmod 644 '$work/config/mill-host/connection'"
out=$(run "${entry_exec[@]}" "${scripted[@]}" 2>&1) && fail "a connection file others can read was taken: $out"
grep -qF "可被其他用户读取，请先执行 chmod 600 $work/config/mill-host/connection" <<<"$out" \
  || fail "no word of chmod 600: $out"
run chmod 600 "$work/config/mill-host/connection"
out=$(run "${entry_exec[@]}" "${scripted[@]}" 2>&1)
grep -qF "找不到数据库文件 $work/own.db" <<<"$out" || fail "the clerk's own file was not taken first: $out"
run rm "$work/config/mill-host/connection"

# ---- a home folder that cannot be written: said in Chinese, naming the file.
home=$work/readonly-home
run mkdir -p "$home"
chmod 555 "$home"
out=$("${as_user[@]}" env HOME="$home" XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
  "${host[@]}" --connect "$cs" --user 张三 --code 1 --offscreen --quit --road "$work/pictures2" 2>&1) \
  || fail "the road with a home that cannot be written: $out"
grep -qF "无法写入文件 $home/.config/mill-host/Layout/" <<<"$out" || fail "no word of the layout not written: $out"
grep -Eiq 'unable to write|cannot write' <<<"$out" && fail "said in English: $out"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "installed into $prefix and run as $("${as_user[@]}" id -un): passed"
