#!/usr/bin/env bash
# Stops the private scheduler that start-cupsd.sh started in the folder, by its pid.
#   stop-cupsd.sh FOLDER
set -euo pipefail
dir=${1:?usage: stop-cupsd.sh FOLDER}
[ -f "$dir/cupsd.pid" ] || exit 0
pid=$(cat "$dir/cupsd.pid")
kill "$pid" 2>/dev/null || true
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -9 "$pid" 2>/dev/null || true
rm -f "$dir/cupsd.pid"
