#!/usr/bin/env bash
# End-to-end run of the real QX770_GView on a virtual X display, driven by
# real input events (xdotool) along the main road:
#   the file list shows the sample logs; a click plots a log; "Range Graph"
#   opens "Range Graph View"; a click on a time stamp opens "Select Range";
#   two rows and "&OK" re-plot the range; "&Close"; the close box asks
#   "Quit?" ("Confirm"); "No" keeps the window; "Yes" ends with exit code 0.
#
#   tests/e2e/run_e2e.sh BUILD_DIR
#
# Screenshots of every step go to BUILD_DIR/e2e-artifacts/. Every wait is
# bounded and the whole run is limited to 300 s.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  cd "$(dirname "$0")/../.."
  BUILD_DIR="$(cd "${1:-build}" && pwd)"
  [ -x "$BUILD_DIR/QX770_GView" ] || { echo "e2e: $BUILD_DIR/QX770_GView is not built"; exit 1; }
  for tool in xvfb-run xdotool wmctrl openbox import compare convert; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps.sh)"; exit 1; }
  done
  ART="$BUILD_DIR/e2e-artifacts"
  rm -rf "$ART" && mkdir -p "$ART"
  exec timeout -k 10 300 xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    bash "$PWD/tests/e2e/run_e2e.sh" --inside "$BUILD_DIR" "$PWD/samples" "$ART"
fi

# ---- inside the virtual display -------------------------------------------
BUILD_DIR=$2 SAMPLES=$3 ART=$4
WORK="$(mktemp -d)"
APP_PID="" WM_PID="" STEP="start"
export HOME="$WORK/home" QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_SCALE_FACTOR=1 QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"

cleanup() {
  local rc=$?
  if [ -n "$APP_PID" ]; then kill -9 "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; fi || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -f "$WORK/app.log" ] && cp "$WORK/app.log" "$ART/app.log"
  rm -rf "$WORK"
  if [ $rc = 0 ]; then echo "e2e: all steps passed (screenshots in $ART)"
  else echo "e2e: FAILED at step: $STEP (screenshots in $ART)"; fi
}
trap cleanup EXIT

step() { STEP=$1; echo "-- $1"; }
fail() { echo "e2e: $*"; import -window root "$ART/failure.png" 2>/dev/null || true; exit 1; }
shot() { import -window root "$ART/$1.png"; }

# The first visible window whose title is exactly $1, waiting up to $2 s.
wait_window() {
  local wid="" deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    wid=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.2
  done
  return 1
}
wait_window_gone() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}

# Designed places are in twips; the scale is measured from the main window
# (15240 twips wide), so the clicks follow whatever DPI the toolkit chose.
SCALE=1
px() { awk -v t="$1" -v s="$SCALE" 'BEGIN { printf "%d", t / 15 * s + 0.5 }'; }
# Clicks the centre of the twips rectangle (left, top, width, height) of WID.
click_twips() {
  local wid=$1 x y
  x=$(px $(($2 + $4 / 2))) y=$(px $(($3 + $5 / 2)))
  xdotool mousemove --window "$wid" "$x" "$y" click 1
}

# Pixels of the twips rectangle of WID that differ from a reference picture.
grab_region() {  # wid, out.png, left, top, width, height (twips)
  import -window "$1" "$WORK/win.png"
  convert "$WORK/win.png" -crop "$(px "$5")x$(px "$6")+$(px "$3")+$(px "$4")" +repage "$2"
}
changed_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print int($1) }'; }
# Waits up to $3 s until the region differs from $2 by more than 1000 pixels.
wait_region_changes() {  # wid, reference.png, seconds, region (4 twips values)
  local wid=$1 ref=$2 deadline=$((SECONDS + $3)) n=0
  shift 3
  while ((SECONDS < deadline)); do
    grab_region "$wid" "$WORK/now.png" "$@"
    n=$(changed_pixels "$ref" "$WORK/now.png")
    ((n > 1000)) && { echo "   chart pixels changed: $n"; cp "$WORK/now.png" "$ref.after.png"; return 0; }
    sleep 0.25
  done
  echo "   chart pixels changed: $n"
  return 1
}

step "window manager"
openbox >/dev/null 2>&1 &
WM_PID=$!
for ((i = 0; i < 50; i++)); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.2; done
wmctrl -m >/dev/null 2>&1 || fail "openbox did not start"

step "start the program with its own settings folder"
mkdir -p "$WORK/app"
cp "$BUILD_DIR/QX770_GView" "$WORK/app/"
printf '%s\r\n' "$SAMPLES" >"$WORK/app/Folder.CFG"
cp "$WORK/app/Folder.CFG" "$WORK/Folder.CFG.before"
"$WORK/app/QX770_GView" >"$WORK/app.log" 2>&1 &
APP_PID=$!
MAIN=$(wait_window "QX770 - Graph Viwer V1.1.0" 30) || fail "the main window did not appear"
xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1 || true
WIDTH=$(xdotool getwindowgeometry --shell "$MAIN" | sed -n 's/^WIDTH=//p')
SCALE=$(awk -v w="$WIDTH" 'BEGIN { printf "%.4f", w / 1016 }')
echo "   main window $MAIN, width $WIDTH px, scale $SCALE"
sleep 1
shot 01-started

# Chart region inside the main window, clear of the "Range Graph" button and
# the Y-range boxes in its corners.
MAIN_CHART=(3300 3300 11000 7200)
grab_region "$MAIN" "$WORK/main_empty.png" "${MAIN_CHART[@]}"

step "click the first log of the file list: the chart plots it"
# File1 lies at 120, 240 inside Frame6 (120, 120): the first entry is at its top.
xdotool mousemove --window "$MAIN" "$(px 1200)" "$(px 480)" click 1
wait_region_changes "$MAIN" "$WORK/main_empty.png" 20 "${MAIN_CHART[@]}" || fail "the chart did not change after the click"
shot 02-first-log-plotted

step "arrow down: the next log of the list is plotted"
cp "$WORK/main_empty.png.after.png" "$WORK/main_first.png"
xdotool key Down
wait_region_changes "$MAIN" "$WORK/main_first.png" 20 "${MAIN_CHART[@]}" || fail "the second log was not plotted"
cp "$WORK/main_first.png.after.png" "$WORK/main_second.png"
xdotool key Down
wait_region_changes "$MAIN" "$WORK/main_second.png" 20 "${MAIN_CHART[@]}" || fail "the third log was not plotted"
shot 03-third-log-plotted
xdotool key Up Up
wait_region_changes "$MAIN" "$WORK/main_second.png.after.png" 20 "${MAIN_CHART[@]}" || fail "going back to the first log did not plot it"

step "\"Range Graph\" opens \"Range Graph View\""
click_twips "$MAIN" 1560 2760 1575 375
RANGE=$(wait_window "Range Graph View" 15) || fail "the range window did not open"
sleep 1
shot 04-range-window
RANGE_CHART=(3300 2900 11000 7200)
RANGE_LABELS=(240 360 3255 615)  # lblDT_S and lblDT_E inside Frame6
grab_region "$RANGE" "$WORK/range_whole.png" "${RANGE_CHART[@]}"
grab_region "$RANGE" "$WORK/labels_whole.png" "${RANGE_LABELS[@]}"

step "click the start time stamp: \"Select Range\" opens"
# lblDT_S: 120, 240 inside Frame6 (120, 120).
click_twips "$RANGE" 240 360 3255 255
SELECT=$(wait_window "Select Range" 15) || fail "the range dialog did not open"
sleep 0.5
shot 05-select-range

step "pick a start row, \"End\", an end row, \"&OK\""
# sprdList: 120, 1080, 8535, 5775; its two header rows are at the top, the
# record rows below. Start at about a third, end at about three quarters.
xdotool mousemove --window "$SELECT" "$(px 2000)" "$(px 3000)" click 1
sleep 0.3
click_twips "$SELECT" 6840 240 300 255   # the "End" option's button
sleep 0.3
xdotool mousemove --window "$SELECT" "$(px 2000)" "$(px 5800)" click 1
sleep 0.3
shot 06-rows-picked
click_twips "$SELECT" 120 7080 2775 375  # &OK
if ! wait_window_gone "Select Range" 10; then
  wait_window "QX770_GView" 1 >/dev/null && fail "\"&OK\" was refused: the picked rows were not a valid range"
  fail "the range dialog did not close after \"&OK\""
fi
grab_region "$RANGE" "$WORK/labels_now.png" "${RANGE_LABELS[@]}"
(( $(changed_pixels "$WORK/labels_whole.png" "$WORK/labels_now.png") > 20 )) || fail "the time stamps did not change"
wait_region_changes "$RANGE" "$WORK/range_whole.png" 20 "${RANGE_CHART[@]}" || fail "the range chart did not re-plot"
shot 07-range-replotted

step "\"&Close\" closes the range window"
click_twips "$RANGE" 120 1800 3495 375
wait_window_gone "Range Graph View" 10 || fail "the range window did not close"
shot 08-range-closed

step "close box: \"Quit?\" in \"Confirm\", answer No"
wmctrl -c "QX770 - Graph Viwer V1.1.0"
CONFIRM=$(wait_window "Confirm" 10) || fail "closing did not ask \"Quit?\""
shot 09-confirm
xdotool windowactivate --sync "$CONFIRM" >/dev/null 2>&1 || true
xdotool key n
wait_window_gone "Confirm" 10 || fail "the question did not close after No"
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended although No was chosen"
wait_window "QX770 - Graph Viwer V1.1.0" 5 >/dev/null || fail "the main window is gone after No"
shot 10-after-no

step "close box again, answer Yes: the program ends with exit code 0"
wmctrl -c "QX770 - Graph Viwer V1.1.0"
CONFIRM=$(wait_window "Confirm" 10) || fail "closing did not ask \"Quit?\" the second time"
xdotool windowactivate --sync "$CONFIRM" >/dev/null 2>&1 || true
xdotool key y
for ((i = 0; i < 50; i++)); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.2; done
kill -0 "$APP_PID" 2>/dev/null && fail "the program is still running 10 s after Yes"
rc=0
wait "$APP_PID" || rc=$?
APP_PID=""
shot 11-ended
[ "$rc" = 0 ] || fail "the program ended with exit code $rc"

step "settings: Folder.CFG unchanged, nothing else written"
cmp -s "$WORK/Folder.CFG.before" "$WORK/app/Folder.CFG" || fail "Folder.CFG was changed"
for f in ChartColor.CFG UseItem.CFG PrintMargin.CFG; do
  [ ! -e "$WORK/app/$f" ] || fail "$f was written although no setting changed"
done
STEP="done"
