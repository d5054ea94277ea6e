#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the whole suite (offscreen widgets; real-display tests under Xvfb with
#      a window manager), then, when run as root, the permission tests again as
#      an unprivileged user (root reads and writes anything, so there they skip
#      or take a weaker path),
#   2. the whole suite again under a comma-decimal locale,
#   3. the end-to-end run of the real program on a virtual X display,
#   4. the whole suite in an AddressSanitizer + UBSan build,
#   4b. in a ThreadSanitizer build: the core's tests (its thread pool, the
#      parallel reading, following a log's tail, statistics and steps), then
#      those of work beside the event loop, of the chart's replot batch
#      while its data grows, and of the log follower (test_threads: the
#      widgets' layer and the follower only). The distribution's Qt is not
#      built for the detector; tests/tsan.supp names the reports that lie
#      inside Qt's library, each with its reason,
#   5. the fuzz targets for a bounded time,
#   6. the Debian package: built with cpack, unpacked, its program run,
#   7. Windows: the cross-built suite under wine, the .exe end to end under
#      wine on a virtual display, the zip and the installer (installed under
#      wine, its program run). Its toolchain (Qt and its companions built
#      once into a cache, scripts/build-windows.sh) is built in the
#      background from the start at the lowest priority, on what the Linux
#      stages leave of the processors; the Windows stages wait for it. The
#      cross build compiles through ccache, whose files live in that cache
#      too. The run has a wine prefix of its own, removed at its end.
#      QX770_WINDOWS=0 leaves this stage out.
# QX770_QUICK=1 runs only stage 1. Each stage prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

STAGES=()
stage() {  # name, command...: runs the command and records its time
  local name=$1 start=$SECONDS
  shift
  "$@"
  STAGES+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
  echo "== stage done in $((SECONDS - start)) s: $name"
}
timings() {
  echo "== stage timings"
  ((${#STAGES[@]})) && printf '%s\n' "${STAGES[@]}"
}
# A run that stops early takes the background Windows build down with it.
kill_tree() {  # pid
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
on_exit() {
  timings
  [ -z "${WINDOWS_TOOLCHAIN:-}" ] || kill_tree "$WINDOWS_TOOLCHAIN"
  if [ -n "${RUN_WINEPREFIX:-}" ]; then
    WINEPREFIX=$RUN_WINEPREFIX wineserver -k 2>/dev/null || true
    rm -rf "$RUN_WINEPREFIX"
  fi
}
trap on_exit EXIT

run_suite() {  # build dir, label for the log
  echo "== tests ($2)"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/with-desktop.sh \
    ctest --test-dir "$1" --output-on-failure -j2 --timeout 300
}

# The tests of refused reads and writes, as the user nobody in a folder of its own.
PERMISSION_TESTS='*NotWritable*:*NoReadPermission*:*UnwritableSettingsFolder*:*FailedSaveKeepsTheOldFile*'
run_unprivileged() {  # build dir
  if [ "$(id -u)" != 0 ]; then echo "== permission tests ran as $(id -un) in the suite"; return 0; fi
  if ! command -v setpriv >/dev/null; then echo "== setpriv missing: permission tests ran as root only"; return 0; fi
  local tmp status=0
  tmp=$(mktemp -d)
  chown nobody:nogroup "$tmp"
  for t in test_components test_reliability; do
    echo "== $t: permission tests as nobody"
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
      env -i PATH="$PATH" HOME="$tmp" TMPDIR="$tmp" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
      "$1/tests/$t" --gtest_filter="$PERMISSION_TESTS" --gtest_brief=1 >"$tmp/$t.log" 2>&1 || status=1
    grep -E '^\[  (PASSED|SKIPPED|FAILED) ' "$tmp/$t.log" || true
    # Every one of them must run: none skipped, at least one passed.
    if grep -q '^\[  SKIPPED \]' "$tmp/$t.log" || ! grep -q '^\[  PASSED  \] [1-9]' "$tmp/$t.log" ||
       [ $status != 0 ]; then
      cat "$tmp/$t.log"
      status=1
    fi
  done
  rm -rf "$tmp"
  return $status
}

stage "install" bash scripts/install-deps.sh test

WINDOWS_LOG=$(mktemp)
WINDOWS_TOOLCHAIN=""
if [ "${QX770_QUICK:-0}" != 1 ] && [ "${QX770_WINDOWS:-1}" = 1 ]; then
  nice -n 19 bash scripts/build-windows.sh toolchain >"$WINDOWS_LOG" 2>&1 &
  WINDOWS_TOOLCHAIN=$!
fi
stage "build" bash scripts/build.sh build -DQX770_BUILD_TESTS=ON -DQX770_BUILD_BENCH=ON
stage "tests (default locale)" run_suite build "default locale"
stage "permission tests unprivileged" run_unprivileged build
[ "${QX770_QUICK:-0}" = 1 ] && exit 0

LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 stage "tests (de_DE.UTF-8)" run_suite build "de_DE.UTF-8"

if [ -x tests/e2e/run_e2e.sh ]; then
  echo "== end-to-end on a virtual display"
  stage "end-to-end" bash tests/e2e/run_e2e.sh build
fi

echo "== sanitizer build"
# At -O1 and without NDEBUG, so that the code's own asserts fire too.
BUILD_TYPE=Debug stage "sanitizer build" bash scripts/build.sh build-asan -DQX770_SANITIZE=ON \
  -DQX770_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  stage "tests (AddressSanitizer + UBSan)" run_suite build-asan "AddressSanitizer + UBSan"

tsan_threads() {
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DQX770_TSAN=ON -DQX770_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
  cmake --build build-tsan -j"$(nproc)" --target test_data test_threads
  local options="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
  TSAN_OPTIONS=$options build-tsan/tests/test_data --gtest_brief=1
  TSAN_OPTIONS=$options QT_QPA_PLATFORM=offscreen build-tsan/tests/test_threads --gtest_brief=1
}
echo "== ThreadSanitizer"
stage "ThreadSanitizer (core, background work, replot batch, following)" tsan_threads

if [ -x tests/fuzz/run_fuzz.sh ]; then
  echo "== fuzzing"
  stage "fuzzing" bash tests/fuzz/run_fuzz.sh
fi
debian_package() {
  rm -f build/qx770-gview_*.deb
  (cd build && cpack -G DEB >/dev/null)
  local deb root
  deb=$(ls build/qx770-gview_*.deb)
  root=$(mktemp -d)
  dpkg -x "$deb" "$root"
  # Written to stderr directly: `tee /dev/stderr` reopens the file stderr
  # goes to and empties it, and a run logged to a file lost its beginning.
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "$depends" >&2
  grep -q qcustomplot <<<"$depends"
  "$root/usr/bin/QX770_GView" --version | grep -qx "QX770_GView $(dpkg-deb -f "$deb" Version)"
  for f in share/applications/org.qx770.GView.desktop share/metainfo/org.qx770.GView.metainfo.xml \
           share/icons/hicolor/scalable/apps/org.qx770.GView.svg share/icons/hicolor/48x48/apps/org.qx770.GView.png \
           share/icons/hicolor/256x256/apps/org.qx770.GView.png; do
    [ -s "$root/usr/$f" ] || { echo "missing in $deb: /usr/$f" >&2; rm -rf "$root"; return 1; }
  done
  rm -rf "$root"
  echo "$deb: unpacked and ran"
}
echo "== Debian package"
stage "Debian package" debian_package

windows_toolchain() {
  local rc=0
  wait "$WINDOWS_TOOLCHAIN" || rc=$?
  grep -E '^== .* (took|cached)' "$WINDOWS_LOG" || true
  if [ $rc != 0 ]; then tail -n 60 "$WINDOWS_LOG"; return $rc; fi
}
if [ -n "$WINDOWS_TOOLCHAIN" ]; then
  echo "== Windows"
  # A wine prefix of this run's own: another run beside it (another
  # checkout, or this one's tests started twice) has its own user folders,
  # installed program and wine server.
  RUN_WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/qx770-wine.XXXXXX")
  export WINEPREFIX=$RUN_WINEPREFIX
  stage "Windows toolchain (waited for)" windows_toolchain
  QX770_WIN_CCACHE=1 stage "Windows build" bash scripts/build-windows.sh program
  stage "Windows tests under wine" bash scripts/build-windows.sh test
  stage "Windows end-to-end under wine" bash tests/e2e/run_wine_e2e.sh build-win
  stage "Windows packages" bash scripts/build-windows.sh package
fi

echo "All test stages passed."
