#!/usr/bin/env bash
# A test class that crashes after another class ran in the same process ends the run with the
# crash told once ("Received signal" one time), instead of telling it over and over until the
# time limit. Usage: run-crash-probe.sh <tst_runner>
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The output is cut after 200 kB: a crash told over and over cannot fill the disk.
TARVEL_CRASH_PROBE=1 "$1" 2>&1 | head -c 200000 > "$out"
status=${PIPESTATUS[0]}
told=$(grep -c "Received signal" "$out")
# Ended by the signal, or, in a sanitizer build, by the sanitizer's report of it.
if [ "$status" -eq 0 ] || [ "$told" -ne 1 ]; then
  echo "FAIL!  : the crash ended the run with status $status and was told $told times"
  head -c 2000 "$out"
  exit 1
fi
grep -q "PASS   : RunnerFirstClassTest::runs()" "$out" || { echo "FAIL!  : the first class did not run"; exit 1; }
echo "PASS   : a crash in the second class was told once and ended the run (status $status)"
