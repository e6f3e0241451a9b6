#!/usr/bin/env bash
# Starts a private CUPS scheduler for the tests in the given folder: its own configuration,
# spool, logs and socket, and a free port on 127.0.0.1, so that a machine's own scheduler (and
# port 631) is never touched. Creates the raw queue "receipts"; the test points its device at
# its own listener. Stopped by stop-cupsd.sh with the same folder.
#   start-cupsd.sh FOLDER
set -euo pipefail
dir=${1:?usage: start-cupsd.sh FOLDER}
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
for tool in "$cupsd" "$lpadmin"; do
  [ -x "$tool" ] || { echo "start-cupsd: $tool is missing (scripts/setup installs cups-daemon, cups-client and cups)" >&2; exit 1; }
done
[ -x /usr/lib/cups/backend/socket ] || { echo "start-cupsd: the socket backend is missing (package cups)" >&2; exit 1; }

# A scheduler left over from an interrupted run of this folder goes first.
if [ -f "$dir/cupsd.pid" ]; then
  kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
fi
rm -rf "$dir"
mkdir -p "$dir"/{spool,cache,state,tmp,log,ppd}
dir=$(cd "$dir" && pwd)
socket=$dir/cups.sock
# A Unix socket path is limited to 107 bytes.
[ ${#socket} -lt 100 ] || { echo "start-cupsd: the folder path is too long for a socket: $socket" >&2; exit 1; }
# A free port on 127.0.0.1: one where a connection is refused.
port=
for _ in $(seq 50); do
  candidate=$((20000 + RANDOM % 40000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "start-cupsd: no free port found" >&2; exit 1; }

cat > "$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Listen $socket
WebInterface No
Browsing No
LogLevel warn
MaxLogSize 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
CONF
chmod 755 "$dir"

"$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
echo "$port" > "$dir/port"

export CUPS_SERVER=$socket
for _ in $(seq 100); do
  [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break
  if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
    echo "start-cupsd: cupsd stopped at once:" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done
[ -S "$socket" ] || { echo "start-cupsd: no socket after 10 s" >&2; exit 1; }
# A raw queue (no driver): the bytes reach the device unchanged. Its device is set by the test.
"$lpadmin" -p receipts -E -v socket://127.0.0.1:9 2>"$dir/log/lpadmin.out" || {
  echo "start-cupsd: lpadmin failed:" >&2; cat "$dir/log/lpadmin.out" >&2; exit 1; }
echo "cupsd $(cat "$dir/cupsd.pid") listening on $socket and 127.0.0.1:$port"
