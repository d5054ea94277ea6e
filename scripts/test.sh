#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the whole suite (offscreen widgets; real-display tests under Xvfb with
#      a window manager),
#   2. the whole suite again under a comma-decimal locale,
#   3. the end-to-end run of the real program on a virtual X display,
#   4. the whole suite in an AddressSanitizer + UBSan build,
#   5. the fuzz targets for a bounded time,
#   6. the Debian package: built with cpack, unpacked, its program run.
# QX770_QUICK=1 runs only stage 1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build

run_suite() {  # build dir, label for the log
  echo "== tests ($2)"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/with-desktop.sh \
    ctest --test-dir "$1" --output-on-failure -j2 --timeout 300
}

run_suite build "default locale"
[ "${QX770_QUICK:-0}" = 1 ] && exit 0

LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 run_suite build "de_DE.UTF-8"

if [ -x tests/e2e/run_e2e.sh ]; then
  echo "== end-to-end on a virtual display"
  bash tests/e2e/run_e2e.sh build
fi

echo "== sanitizer build"
BUILD_TYPE=RelWithDebInfo bash scripts/build.sh build-asan -DQX770_SANITIZE=ON -DQX770_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan "AddressSanitizer + UBSan"

if [ -x tests/fuzz/run_fuzz.sh ]; then
  echo "== fuzzing"
  bash tests/fuzz/run_fuzz.sh
fi
echo "== Debian package"
rm -f build/qx770-gview_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/qx770-gview_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
dpkg-deb -f "$deb" Depends | tee /dev/stderr | grep -q qcustomplot
"$root/usr/bin/QX770_GView" --version | grep -qx "QX770_GView $(dpkg-deb -f "$deb" Version)"
for f in share/applications/org.qx770.GView.desktop share/metainfo/org.qx770.GView.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.qx770.GView.svg share/icons/hicolor/48x48/apps/org.qx770.GView.png \
         share/icons/hicolor/256x256/apps/org.qx770.GView.png; do
  [ -s "$root/usr/$f" ] || { echo "missing in $deb: /usr/$f" >&2; exit 1; }
done
echo "$deb: unpacked and ran"

echo "All test stages passed."
