#!/usr/bin/env bash
# bench/vs_kst.sh [LINES]: renders a generated log of LINES lines (default
# 1,000,000) to a PNG with our qx770_render and with KST 2, alternately, five
# times each after a warm-up, and prints each one's median wall time and peak
# memory, then the ratios ours / KST. Both write a picture of the same size:
# KST's --png is 1280 x 960 pixels, so ours is drawn at 1280 x 960 too (not at
# the main chart's 1001 x 545); it prints both sizes and warns if they differ.
set -euo pipefail
cd "$(dirname "$0")/.."
LINES="${1:-1000000}"
BUILD="${BUILD_DIR:-build}"
RUNS=5
command -v kst2 >/dev/null || { echo "kst2 not found (Debian package kst)"; exit 1; }
[ -x "$BUILD/qx770_render" ] && [ -x "$BUILD/qx770_loggen" ] || { echo "build first: bash scripts/build.sh"; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
LOG="$WORK/bench.DAT"
"$BUILD/qx770_loggen" "$LOG" "$LINES" >/dev/null
echo "log: $LINES lines, $(du -m "$LOG" | cut -f1) MB"

export QT_QPA_PLATFORM=offscreen
WIDTH=1280 HEIGHT=960
OURS=("$BUILD/qx770_render" "$LOG" "$WORK/ours.png" "$WIDTH" "$HEIGHT")
KST=(kst2 "$LOG" -P p -y 4 -y 5 -y 6 -y 7 -y 8 -y 9 --png "$WORK/kst.png")

# measure NAME CMD...: one run under /usr/bin/time; appends "seconds kilobytes".
measure() {
  local name="$1"; shift
  /usr/bin/time -f "%e %M" -o "$WORK/t" "$@" >/dev/null 2>&1
  cat "$WORK/t" >> "$WORK/$name.txt"
}
"${OURS[@]}" >/dev/null; "${KST[@]}" >/dev/null 2>&1  # warm-up: file cache, fonts
for _ in $(seq "$RUNS"); do measure ours "${OURS[@]}"; measure kst "${KST[@]}"; done
# pngsize FILE: "W x H" from the PNG header.
pngsize() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 " x " $5*16777216+$6*65536+$7*256+$8}'; }
echo "pictures: ours $(pngsize "$WORK/ours.png"), kst $(pngsize "$WORK/kst.png")"
[ "$(pngsize "$WORK/ours.png")" = "$(pngsize "$WORK/kst.png")" ] || echo "warning: the pictures differ in size"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
read -r OT < <(cut -d' ' -f1 "$WORK/ours.txt" | median)
read -r OM < <(cut -d' ' -f2 "$WORK/ours.txt" | median)
read -r KT < <(cut -d' ' -f1 "$WORK/kst.txt" | median)
read -r KM < <(cut -d' ' -f2 "$WORK/kst.txt" | median)
printf '%-6s %10s %12s\n' "" "time (s)" "peak (MB)"
printf '%-6s %10s %12.0f\n' ours "$OT" "$(echo "$OM / 1024" | bc -l)"
printf '%-6s %10s %12.0f\n' kst "$KT" "$(echo "$KM / 1024" | bc -l)"
printf 'ratio time %.2f memory %.2f\n' "$(echo "$OT / $KT" | bc -l)" "$(echo "$OM / $KM" | bc -l)"
