#!/usr/bin/env bash
# Runs every failure point of the whole setup and removal
# (tests/roundtrip/failure_points_test.cpp) in a Wine prefix of its own, and
# prints each point that lost another application's settings, the kinds of
# the viewer's own leftovers (with the points that left them), and the time.
# FAILURE_POINT=setup:N (or removal:N) runs one point alone, with the host's
# output; FAILURE_POINTS=setup:A-B,removal:C-D runs those ranges only.
set -uo pipefail
build=$(realpath "${1:-build}")
root=$(cd "$(dirname "$0")/.." && pwd)
prefix="$build/faults-prefix"
export WINEPREFIX="$prefix"
exe="$build/win64/bin/failure_points_test.exe"

"$root/tests/wine/prefix.sh" fresh "$prefix"
trap '"$root/tests/wine/prefix.sh" stop "$prefix"' EXIT

if [ -n "${FAILURE_POINT:-}" ]; then
  "$root/tests/wine/run-under-wine.sh" "$exe"
  exit $?
fi

log="$build/faults.log"
echo "faults: ${FAILURE_POINTS:-every} failure point(s) of the typical setup and the removal (log: $log)"
start=$(date +%s)
FAILURE_POINTS=${FAILURE_POINTS:-all} "$root/tests/wine/run-under-wine.sh" "$exe" >"$log" 2>&1
status=$?
seconds=$(( $(date +%s) - start ))
grep -E '^failure points:|points run|viewer.s own leftover|^    ' "$log"
grep -oE 'FAILURE_POINT=[a-z]+:[0-9]+ loses' "$log" | sed 's/ loses$//' | sort -u |
  sed 's/^/  lost settings: /; s/$/ make faults/'
echo "faults: ${seconds} s"
[ "$status" -eq 0 ] || grep -q 'FAILURE_POINT=' "$log" || tail -20 "$log"
exit $status
