#!/usr/bin/env bash
# Runs one cross-built test program under wine for ctest:
#   tests/run_under_wine.sh PROGRAM.exe [ARGS...]
# Wine's own processes (its server, services and desktop) start with the
# first program that needs them and keep that program's output open; ctest,
# reading it through a pipe, would wait for them long after the program has
# ended. So the output goes through a file.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
rc=0
WINEDEBUG=${WINEDEBUG:--all} wine "$@" >"$out" 2>&1 </dev/null || rc=$?
cat "$out"
exit $rc
