#!/usr/bin/env bash
# Starts a private CUPS scheduler for one test run in a new folder of its own under the system
# temporary folder: its own configuration, spool, logs and socket, and a free port on 127.0.0.1,
# so that a machine's own scheduler (and port 631), and any other run beside this one, are never
# touched. Creates the raw queue "receipts"; the test points its device at its own listener.
# Prints the folder on its last line; stop-cupsd.sh with that folder stops it and removes it.
#   start-cupsd.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
for tool in "$cupsd" "$lpadmin"; do
  [ -x "$tool" ] || { echo "start-cupsd: $tool is missing (scripts/setup installs cups-daemon, cups-client and cups)" >&2; exit 1; }
done
[ -x /usr/lib/cups/backend/socket ] || { echo "start-cupsd: the socket backend is missing (package cups)" >&2; exit 1; }

# A scheduler started by root runs its backends as the user "lp", which must reach the spool: a
# folder inside a checkout that only its owner may enter would refuse it. The system temporary
# folder is open to every user, and the folder itself is made traversable.
dir=$(mktemp -d /tmp/tarvel-cups.XXXXXX)
chmod 755 "$dir"
fail() {
  echo "start-cupsd: $1" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" "$dir/log/lpadmin.out" >&2 2>/dev/null || true
  bash "$here/stop-cupsd.sh" "$dir"
  exit 1
}
mkdir -p "$dir"/{spool,cache,state,tmp,log,ppd}
socket=$dir/cups.sock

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

# A free port on 127.0.0.1 (one where a connection is refused); another run may take the same one
# between the check and the start, so a scheduler that cannot listen tries another.
export CUPS_SERVER=$socket
started=
for _ in $(seq 5); do
  port=$((20000 + RANDOM % 40000))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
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
  rm -f "$socket"
  "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! > "$dir/cupsd.pid"
  for _ in $(seq 100); do
    [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && { started=yes; break; }
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$started" ] && break
  kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
done
[ -n "$started" ] || fail "the scheduler did not start"
echo "$port" > "$dir/port"
# A raw queue (no driver): the bytes reach the device unchanged. Its device is set by the test.
"$lpadmin" -p receipts -E -v socket://127.0.0.1:9 2>"$dir/log/lpadmin.out" || fail "lpadmin failed"
echo "cupsd $(cat "$dir/cupsd.pid") listening on $socket and 127.0.0.1:$port"
echo "$dir"
