#!/usr/bin/env bash
# Runs one cross-built test program under wine for ctest:
#   tests/run_under_wine.sh PROGRAM.exe [ARGS...]
# Exit code 77: no test ran (all skipped or left out).
# Wine's own processes (its server, services and desktop) start with the
# first program that needs them and keep that program's output open; ctest,
# reading it through a pipe, would wait for them long after the program has
# ended. So the output goes through a file.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
rc=0
WINEDEBUG=${WINEDEBUG:--all} wine "$@" >"$out" 2>&1 </dev/null || rc=$?
cat "$out"
# A program that died on the way (a crash, whatever wine's debugger made of
# its exit code) never printed gtest's closing line.
if [ $rc -eq 0 ] && ! grep -q '^\[==========\] .* ran\.' "$out"; then
  echo "run_under_wine.sh: $1 ended before its tests were over" >&2
  rc=1
fi
# None passed and none failed: all were skipped or left out (ctest's
# SKIP_RETURN_CODE). Told by the exit code, as gtest's "[  PASSED  ] 0 tests"
# also closes a run whose every test failed.
if [ $rc -eq 0 ] && grep -q '^\[  PASSED  \] 0 tests' "$out"; then
  rc=77
fi
exit $rc
