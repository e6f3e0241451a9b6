#!/usr/bin/env bash
# Stops the private scheduler that start-cupsd.sh started in the folder, by its pid, and removes
# the folder.
#   stop-cupsd.sh FOLDER
set -euo pipefail
dir=${1:?usage: stop-cupsd.sh FOLDER}
# Only a folder that start-cupsd.sh made.
case $dir in /tmp/tarvel-cups.*) ;; *) echo "stop-cupsd: not a scheduler folder: $dir" >&2; exit 1 ;; esac
if [ -f "$dir/cupsd.pid" ]; then
  pid=$(cat "$dir/cupsd.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
fi
rm -rf "$dir"
