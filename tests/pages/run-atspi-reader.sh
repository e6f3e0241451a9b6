#!/usr/bin/env bash
# Runs the screen-reader check (tst_atspi_reader.cpp) on a virtual display of its own with the
# accessibility bus: what a screen reader on a desktop talks to.
#   run-atspi-reader.sh TST_PAGES [QT TEST ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:?usage: run-atspi-reader.sh TST_PAGES}
shift
for tool in Xvfb /usr/libexec/at-spi-bus-launcher dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "run-atspi-reader: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "run-atspi-reader: python3-pyatspi is missing (scripts/setup installs it)" >&2; exit 1; }

# A display number nobody uses: Xvfb refuses one that is taken, so try a few.
xvfb_pid=
for _ in $(seq 20); do
  display=$((200 + RANDOM % 800))
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -e "/tmp/.X11-unix/X$display" ] && kill -0 "$xvfb_pid" 2>/dev/null && break
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || { echo "run-atspi-reader: no virtual display could start" >&2; exit 1; }
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT

# A session bus of its own, with the accessibility bus launched on it (the launcher starts the
# registry), so nothing of another run or of the desktop is read.
export DISPLAY=:$display QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
export TARVEL_ATSPI_READER=$here/atspi-reader.py
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
  done
  status=0
  "$@" || status=$?
  kill $launcher 2>/dev/null || true
  exit $status
' run-atspi-reader "$program" -class AtSpiReaderTest "$@"
