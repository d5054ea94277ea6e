#!/usr/bin/env bash
# Runs a command on the current X display with a window manager (openbox),
# as every desktop has one: windows get frames, placement and stacking rules.
# Usage (under xvfb-run): scripts/with-desktop.sh COMMAND [ARGS...]
set -uo pipefail
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
