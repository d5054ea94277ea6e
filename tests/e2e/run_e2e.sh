#!/usr/bin/env bash
# End-to-end run of the real QX770_GView on a virtual X display, driven by
# real input events (xdotool) along the main road:
#   the file list shows the sample logs; a click plots a log; "Range Graph"
#   opens "Range Graph View"; a click on a time stamp opens "Select Range";
#   two rows and "&OK" re-plot the range; "&Close"; the close box asks
#   "Quit?" ("Confirm"); "No" keeps the window; "Yes" ends with exit code 0.
#   Records appended to the shown log are plotted without a click. The
#   chart's menu from the keyboard (Shift+F10) opens "Steps": "Copy" puts
#   both step tables on the clipboard (read back with xclip), "Test
#   Report..." proposes "<log name>-report.pdf" and writes a report with a
#   verdict line. Ctrl+click selects a second log and Enter plots the two
#   joined; their print names both logs. A right-click on a third log and
#   "Compare with <name>" (arrows, Enter) draw it over the chart, its print's
#   legend names it; "Remove comparison" (the Menu key) gives the joined
#   chart back as it was. A third log joined with Ctrl+click and Enter, and
#   the first one rewritten: the chart takes the rewrite in.
# And the outputs as a desktop without printer or spreadsheet program gives
# them: "Print" from both windows (a PDF, read back with poppler), "Graph
# Save" (the BMP against a screen grab taken before the click; a folder that
# refuses the picture gives a message and no file), "Excel" (the
# launcher fails: the message and "Save As..."), "?" (our help window), the
# folder dialog. Any warning the program logs fails the run.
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
  for tool in xvfb-run xdotool wmctrl openbox import compare convert xclip pdftotext pdftoppm; do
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
export XDG_RUNTIME_DIR="$WORK/runtime" XDG_CACHE_HOME="$WORK/cache"
export QT_MESSAGE_PATTERN="qt-%{type}: %{message}"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$WORK/data" "$WORK/bin"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$SAMPLES"/* "$WORK/data/"
# A desktop with a launcher but no program for workbooks or help files.
printf '#!/bin/sh\necho "$1" >> "%s"\nexit 3\n' "$WORK/opened.txt" >"$WORK/bin/xdg-open"
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"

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

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# The record rows of the "Select Range" list alternate white and green (the
# current row in the highlight's blue): the
# index (from 0) of the row at pixel height $5 of the window, counted from the
# first row below the headers at pixel column $2 between heights $3 and $4.
row_at() {  # wid, x, top, bottom, y
  import -window "$1" "$WORK/sel.png"
  convert "$WORK/sel.png" -crop "1x$(($4 - $3))+$2+$3" +repage txt:- |
    awk -v y="$(($5 - $3))" -F'[,: ]+' 'NR > 1 {
      c = ($0 ~ /#FFFFFF/) ? "W" : (($0 ~ /#C0FFC0|#B4FFB4|#C8FFC8/) ? "G" : (($0 ~ /#308[CE]C[68]/) ? "H" : ""))
      if (c == "") next
      if (c != last) { if (last != "") row++; last = c }
      if ($2 >= y && !done) { print row; done = 1 }
    }'
}
# The pointer off the chart, where it hovers nothing: the empty part of the
# file list below the names.
# (Nothing outside shows when the chart has seen the pointer leave: a short
# pause after the move is done.)
pointer_off_chart() { xdotool mousemove --sync --window "$MAIN" "$(px 2400)" "$(px 2000)"; sleep 0.3; }
# Gives the chart the keyboard focus with a click, moves the pointer off it
# (so that it hovers no item of the menu) and opens the chart's menu with
# the key $1.
open_chart_menu() {  # key
  xdotool mousemove --window "$MAIN" "$(px 7000)" "$(px 6000)" click 1
  sleep 0.3  # the focus the click gives shows nowhere outside the program
  pointer_off_chart
  local before
  before=$(app_windows "$APP_PID")
  xdotool key "$1"
  wait_menu "$APP_PID" "$before" 5 || fail "$1 with the chart focused opened no menu"
}
# The clipboard's text, once it is no longer $1 (up to 5 s).
clipboard_after() {  # old text
  local text="" i
  for ((i = 0; i < 50; i++)); do
    text=$(xclip -o -selection clipboard 2>/dev/null || true)
    [ -n "$text" ] && [ "$text" != "$1" ] && { printf '%s\n' "$text"; return 0; }
    sleep 0.1
  done
  return 1
}
# Field $2 (from 1) of record $1 (from 0) of the first sample log.
record_field() { sed -n "$(($1 + 1))p" "$WORK/data/$FIRST_LOG" | cut -f"$2" | tr -d '\r'; }

step "window manager"
openbox >/dev/null 2>&1 &
WM_PID=$!
for ((i = 0; i < 50; i++)); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.2; done
wmctrl -m >/dev/null 2>&1 || fail "openbox did not start"

step "start the program with its own settings folder"
mkdir -p "$WORK/app"
cp "$BUILD_DIR/QX770_GView" "$WORK/app/"
cp -r "$BUILD_DIR/Help" "$WORK/app/"
printf '%s\r\n' "$WORK/data" >"$WORK/app/Folder.CFG"
cp "$WORK/app/Folder.CFG" "$WORK/Folder.CFG.before"
"$WORK/app/QX770_GView" >"$WORK/app.log" 2>&1 &
APP_PID=$!
MAIN=$(wait_window "QX770 - Graph Viwer V1.1.0" 30) || fail "the main window did not appear"
xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1 || true
WIDTH=$(xdotool getwindowgeometry --shell "$MAIN" | sed -n 's/^WIDTH=//p')
SCALE=$(awk -v w="$WIDTH" 'BEGIN { printf "%.4f", w / 1016 }')
echo "   main window $MAIN, width $WIDTH px, scale $SCALE"
wait_settled "$MAIN" 20 || fail "the main window was not drawn"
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
wait_region_equals "$MAIN" "$WORK/main_first.png" 20 "${MAIN_CHART[@]}" || fail "going back to the first log did not plot it as before"
FIRST_LOG=$(cd "$WORK/data" && ls | grep -i '\.dat$' | LC_ALL=C sort -f | head -n1)

step "the controller appends records to the shown log: they are plotted without a click"
# A quarter as many records again, every value at 0: the whole view follows
# the end, so the chart must change.
RECORDS=$(grep -c $'\r' "$WORK/data/$FIRST_LOG")
awk -v n="$RECORDS" -F'\t' 'END {
  for (i = 1; i <= n / 4; i++) printf "%d\t%s\t%s\t0\t0\t0\t0\t0\t0\r\n", n + i, $2, $3
}' "$WORK/data/$FIRST_LOG" >"$WORK/appended.txt"
cat "$WORK/appended.txt" >>"$WORK/data/$FIRST_LOG"
wait_region_changes "$MAIN" "$WORK/main_first.png" 5 "${MAIN_CHART[@]}" || fail "the appended records were not plotted"
shot 03b-appended-records-followed

step "\"Print\" without a printer: a PDF of the chart"
click_twips "$MAIN" 13800 1080 1095 615
save_dialog "No printer found: save the chart as a PDF file" "$WORK/data/main"
check_print "$WORK/data/main.pdf" "$(record_field 0 3)"
shot 04a-printed

step "\"Graph Save\": the BMP holds the chart as the screen showed it before the click"
import -window "$MAIN" "$WORK/before_save.png"
convert "$WORK/before_save.png" -crop "$(px 15015)x$(px 8175)+$(px 120)+$(px 2760)" +repage "$WORK/chart_before.png"
WINDOWS_BEFORE=$(wmctrl -l | wc -l)
click_twips "$MAIN" 10680 120 1815 375
SAVE=$(wait_window "Save As" 15) || fail "Graph Save showed no Save dialog"
(( $(wmctrl -l | wc -l) == WINDOWS_BEFORE + 1 )) || fail "a window besides the Save dialog came up: $(wmctrl -l)"
shot 04b-graph-save-dialog
save_dialog "Save As" "$WORK/data/graph.bmp"
wait_file "$WORK/data/graph.bmp" || fail "no picture was written at $WORK/data/graph.bmp"
convert "$WORK/data/graph.bmp" "$WORK/graph.png"
n=$(changed_pixels "$WORK/chart_before.png" "$WORK/graph.png")
[ "$n" = 0 ] || fail "the saved picture differs from the screen in $n pixels"

step "\"Graph Save\" into a folder that refuses it: a message, no file"
# A read-only folder; as root, which writes anyway, a system folder that
# refuses new files even to root.
mkdir -p "$WORK/readonly" && chmod 555 "$WORK/readonly"
NOWRITE=""
for d in "$WORK/readonly" /sys /proc; do
  if (: >"$d/qx770-probe") 2>/dev/null; then rm -f "$d/qx770-probe"; else NOWRITE=$d; break; fi
done
[ -n "$NOWRITE" ] || fail "no folder here refuses new files"
echo "   refusing folder: $NOWRITE"
click_twips "$MAIN" 10680 120 1815 375
save_dialog "Save As" "$NOWRITE/refused.bmp"
BOX=$(wait_window "QX770_GView" 15) || fail "a Graph Save that could not be written showed no message"
shot 04b2-graph-save-refused
xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true
xdotool key Return
wait_window_gone "QX770_GView" 10 || fail "the message did not close"
[ ! -e "$NOWRITE/refused.bmp" ] || fail "a picture appeared in $NOWRITE"

step "\"Excel\" where nothing opens workbooks: a message and \"Save As...\""
click_twips "$MAIN" 12600 120 1215 375
BOX=$(wait_window "QX770_GView" 30) || fail "no message came when the launcher failed"
shot 04c-excel-no-program
grep -q "exports/$(basename "$FIRST_LOG" | sed 's/\.[^.]*$//').xlsx" "$WORK/opened.txt" || fail "the launcher was not given the workbook"
xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true
xdotool key Return   # "Save As..." is the default button
save_dialog "Save the workbook" "$WORK/data/kept"
/usr/bin/python3 - "$WORK/data/kept.xlsx" "$WORK/data/$FIRST_LOG" <<'PY' || fail "the saved workbook does not hold the log"
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True)["Graph Data"]
lines = sum(1 for _ in open(sys.argv[2], "rb").read().split(b"\r\n") if _)
rows = sum(1 for _ in ws.iter_rows())
sys.exit(0 if rows == lines + 1 else 1)
PY

step "\"?\" where nothing opens help files or web pages: our help window"
click_twips "$MAIN" 10080 120 495 375
HELP=$(wait_window "QX770_GView Help" 15) || fail "no help appeared"
shot 04d-help-window
wmctrl -c "QX770_GView Help"
wait_window_gone "QX770_GView Help" 10 || fail "the help window did not close"

step "folder dialog: opens, Cancel keeps the folder"
click_twips "$MAIN" 4560 240 5415 255
FOLDER=$(wait_window "Select Folder" 15) || fail "the folder dialog did not open"
wait_settled "$FOLDER" 15 || fail "the folder dialog was not drawn"
shot 04e-folder-dialog
xdotool windowactivate --sync "$FOLDER" >/dev/null 2>&1 || true
xdotool key Escape
wait_window_gone "Select Folder" 10 || fail "the folder dialog did not close"

step "\"Steps...\" from the keyboard: Shift+F10 on the chart, Down to it, Enter"
open_chart_menu shift+F10
xdotool key Down Down   # "Statistics...", "Steps..."
shot 04f-chart-menu-steps
xdotool key Return
STEPS=$(wait_window "Steps" 15) || fail "\"Steps...\" opened no \"Steps\" dialog"
wait_settled "$STEPS" 15 || fail "the \"Steps\" dialog was not drawn"
shot 04g-steps-dialog

step "\"Copy\" in \"Steps\": both tables (and any cycle table) on the clipboard, tab-separated, each step starting at a time stamp of the log"
# The temperature table has the focus: Tab, Tab past the humidity table to
# the first button of the row, "Copy"; Space presses it.
xclip -selection clipboard -i <<<"nothing copied yet"
xdotool windowactivate --sync "$STEPS" >/dev/null 2>&1 || true
xdotool key Tab Tab
shot 04h-steps-copy-focused
xdotool key space
clipboard_after "nothing copied yet" >"$WORK/steps.txt" || fail "\"Copy\" put no text on the clipboard"
tr -d '\r' <"$WORK/data/$FIRST_LOG" | awk -F'\t' '{ print $2 " " $3 }' >"$WORK/stamps.txt"
awk -F'\t' -v stamps="$WORK/stamps.txt" '
  BEGIN { while ((getline s <stamps) > 0) known[s] = 1 }
  # The cycle table, when the program repeats: "Cycles<TAB>verdict", its
  # header and rows, up to a blank line.
  $1 == "Cycles" && NF == 2 && !titles { incycles = 1; next }
  incycles && $0 == "" { incycles = 0; next }
  incycles { next }
  $0 == "" { next }
  $0 == "Temperature" || $0 == "Humidity" { titles++; next }
  # The notes on the analysis as a whole come first: "Label:<TAB>text".
  NF == 2 && $1 ~ /:$/ && !titles { next }
  $1 == "No." && $2 == "Step" && $3 == "Start" && $4 == "End" && NF == 16 { headers++; next }
  ($2 == "Soak" || $2 == "Ramp" || $2 == "Jump" || $2 == "Loop off") && NF == 16 {
    steps++
    if (!($3 in known)) { print "   a step starts at " $3 ", which the log does not hold"; bad++ }
    next
  }
  { print "   unexpected line: " $0; bad++ }
  END {
    printf "   clipboard: %d titles, %d header rows, %d steps\n", titles, headers, steps
    exit !(titles == 2 && headers == 2 && steps > 0 && !bad)
  }' "$WORK/steps.txt" || fail "the clipboard does not hold the two step tables (above)"

step "\"Test Report...\" in \"Steps\": proposes <log name>-report.pdf; the report names the log, its verdict and its pages"
xdotool key Tab space
REPORT_SAVE="Save the test report as a PDF file"
W=$(wait_window "$REPORT_SAVE" 15) || fail "\"Test Report...\" showed no Save dialog"
xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
wait_settled "$W" 15 || fail "the Save dialog of the report was not drawn"
shot 04i-report-save-dialog
xdotool key ctrl+a ctrl+c   # the proposed name, from the name field
PROPOSED=$(clipboard_after "$(cat "$WORK/steps.txt")") || fail "the name field of the Save dialog could not be copied"
[ "$PROPOSED" = "${FIRST_LOG%.*}-report.pdf" ] || fail "the Save dialog proposed \"$PROPOSED\", not \"${FIRST_LOG%.*}-report.pdf\""
save_dialog "$REPORT_SAVE" "$WORK/$PROPOSED"
wait_file "$WORK/$PROPOSED" || fail "no report was written at $WORK/$PROPOSED"
pdftotext -layout "$WORK/$PROPOSED" "$WORK/report.txt"
pdftoppm -r 50 -png -f 1 -singlefile "$WORK/$PROPOSED" "$ART/report-page1"
VERDICT=$(sed -E -n 's/^ +//; /^(PASS|FAIL|NO VERDICT): /{p;q}' "$WORK/report.txt")
[ -n "$VERDICT" ] || fail "the report has no line starting with \"PASS: \", \"FAIL: \" or \"NO VERDICT: \""
echo "   verdict: $VERDICT"
grep -qF "$FIRST_LOG" "$WORK/report.txt" || fail "the report does not name $FIRST_LOG"
grep -q 'Page 1 of [0-9]' "$WORK/report.txt" || fail "the report has no \"Page 1 of\""
xdotool windowactivate --sync "$STEPS" >/dev/null 2>&1 || true
xdotool key Escape
wait_window_gone "Steps" 10 || fail "Esc did not close \"Steps\""

step "\"Range Graph\" opens \"Range Graph View\""
click_twips "$MAIN" 1560 2760 1575 375
RANGE=$(wait_window "Range Graph View" 15) || fail "the range window did not open"
wait_settled "$RANGE" 20 || fail "the range window was not drawn"
shot 04-range-window
RANGE_CHART=(3300 2900 11000 7200)
RANGE_LABELS=(240 360 3255 615)  # lblDT_S and lblDT_E inside Frame6
grab_region "$RANGE" "$WORK/range_whole.png" "${RANGE_CHART[@]}"
grab_region "$RANGE" "$WORK/labels_whole.png" "${RANGE_LABELS[@]}"

step "click the start time stamp: \"Select Range\" opens"
# lblDT_S: 120, 240 inside Frame6 (120, 120).
click_twips "$RANGE" 240 360 3255 255
SELECT=$(wait_window "Select Range" 15) || fail "the range dialog did not open"
wait_settled "$SELECT" 15 || fail "the range dialog was not drawn"
shot 05-select-range

step "pick a start row, \"End\", an end row, \"&OK\""
# sprdList: 120, 1080, 8535, 5775; its two header rows are at the top, the
# record rows below. Start at about a third, end at about three quarters.
# Each click moves the current row or the option's mark: the dialog changes.
select_click() {  # what, then the click's xdotool or click_twips command
  local what=$1
  shift
  grab_region "$SELECT" "$WORK/select_before.png"
  "$@"
  wait_region_differs "$SELECT" "$WORK/select_before.png" 10 || fail "$what changed nothing"
}
select_click "the start row's click" xdotool mousemove --window "$SELECT" "$(px 2000)" "$(px 3000)" click 1
select_click "the \"End\" option's click" click_twips "$SELECT" 6840 240 300 255
select_click "the end row's click" xdotool mousemove --window "$SELECT" "$(px 2000)" "$(px 5800)" click 1
wait_settled "$SELECT" 10 || fail "the range dialog did not settle"
shot 06-rows-picked
START_ROW=$(row_at "$SELECT" "$(px 3150)" "$(px 1080)" "$(px 6855)" "$(px 3000)")
END_ROW=$(row_at "$SELECT" "$(px 3150)" "$(px 1080)" "$(px 6855)" "$(px 5800)")
echo "   rows picked: $START_ROW to $END_ROW"
[ -n "$START_ROW" ] && [ -n "$END_ROW" ] && ((END_ROW > START_ROW)) || fail "the picked rows could not be told apart"
click_twips "$SELECT" 120 7080 2775 375  # &OK
if ! wait_window_gone "Select Range" 10; then
  wait_window "QX770_GView" 1 >/dev/null && fail "\"&OK\" was refused: the picked rows were not a valid range"
  fail "the range dialog did not close after \"&OK\""
fi
grab_region "$RANGE" "$WORK/labels_now.png" "${RANGE_LABELS[@]}"
(( $(changed_pixels "$WORK/labels_whole.png" "$WORK/labels_now.png") > 20 )) || fail "the time stamps did not change"
wait_region_changes "$RANGE" "$WORK/range_whole.png" 20 "${RANGE_CHART[@]}" || fail "the range chart did not re-plot"
shot 07-range-replotted

step "\"Print\" in the range window: the page starts at the first row picked"
click_twips "$RANGE" 12600 600 2295 615
save_dialog "No printer found: save the chart as a PDF file" "$WORK/data/range.pdf"
BOX=$(wait_window "QX770_GView" 15) || fail "the range window did not say where the PDF went"
xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true
xdotool key Return
wait_window_gone "QX770_GView" 10 || fail "the message did not close"
check_print "$WORK/data/range.pdf" "$(record_field "$START_ROW" 3)"
last=$(pdf_words "$WORK/data/range.pdf" | awk '$4 ~ /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$/ { print $3, $4 }' | sort -n | tail -n1 | cut -d' ' -f2)
[[ "$last" > "$(record_field "$START_ROW" 3)" && ! "$last" > "$(record_field "$END_ROW" 3)" ]] \
  || fail "the range page's last time label $last lies outside the rows picked"

step "\"&Close\" closes the range window"
click_twips "$RANGE" 120 1800 3495 375
wait_window_gone "Range Graph View" 10 || fail "the range window did not close"
shot 08-range-closed

step "A with the focus in the file list and the pointer over the chart: a marker, the same log stays shown"
# A log whose name starts with A joins the list: the list's type-ahead would
# choose it. The key is the chart's while the pointer is over it.
FILE_LIST=(240 360 3255 2070)
# The file list as it was before a step, and the wait until it differs.
list_before() { grab_region "$MAIN" "$WORK/list_step.png" "${FILE_LIST[@]}"; }
wait_list_differs() {  # what was awaited
  wait_region_differs "$MAIN" "$WORK/list_step.png" 20 "${FILE_LIST[@]}" || fail "$1: the file list did not change"
}
list_before
cp "$WORK/data/$FIRST_LOG" "$WORK/data/AGING_TEST.DAT"
wait_list_differs "the list picks up the new log"
# The first entry (the new log), then Down: a log whose name does not start
# with A is shown, the focus in the list.
list_before
xdotool mousemove --window "$MAIN" "$(px 1200)" "$(px 480)" click 1
wait_list_differs "the first entry clicked"
list_before
xdotool key Down
wait_list_differs "Down in the list"
xdotool mousemove --sync --window "$MAIN" "$(px 7000)" "$(px 6000)"
wait_settled "$MAIN" 20 "${MAIN_CHART[@]}" || fail "the chart did not settle with the pointer over it"
grab_region "$MAIN" "$WORK/list_before.png" "${FILE_LIST[@]}"
grab_region "$MAIN" "$WORK/chart_before_a.png" "${MAIN_CHART[@]}"
xdotool key a
# The marker drawn shows that the key was handled; a list the key changed
# would have changed with it.
wait_region "$MAIN" "n > 50" "$WORK/chart_before_a.png" 10 "${MAIN_CHART[@]}" || fail "A drew no marker on the chart"
wait_settled "$MAIN" 10 || fail "the main window did not settle after A"
shot 08b-key-a-over-the-chart
grab_region "$MAIN" "$WORK/list_after.png" "${FILE_LIST[@]}"
n=$(changed_pixels "$WORK/list_before.png" "$WORK/list_after.png" || true)
[ "$n" = 0 ] || fail "A changed the file list ($n pixels): another log was chosen"

step "Ctrl+click a second log: nothing more is plotted; Enter: both are plotted joined"
# The first entry (AGING_TEST.DAT) alone, then the third (cycle_test.dat)
# with Ctrl, a row further down for each entry between: a row is as high as
# the first entry's highlight, counted in a column of the list right of the
# names.
selected_pixels() {  # list picture
  convert "$1" -crop "1x$(px 2070)+$(($(px 3000) - $(px 240)))+0" +repage txt:- |
    awk -F'[(),]' 'NR > 1 && $5 - $3 > 60 { n++ } END { print n + 0 }'
}
list_before
xdotool mousemove --window "$MAIN" "$(px 1200)" "$(px 480)" click 1
wait_list_differs "the first entry clicked alone"
wait_settled "$MAIN" 20 || fail "the main window did not settle with the first log"
grab_region "$MAIN" "$WORK/list_one.png" "${FILE_LIST[@]}"
ROW=$(selected_pixels "$WORK/list_one.png")
((ROW > 5)) || fail "the first entry shows no highlight ($ROW pixels)"
grab_region "$MAIN" "$WORK/chart_one.png" "${MAIN_CHART[@]}"
list_before
xdotool keydown ctrl mousemove --window "$MAIN" "$(px 1200)" "$(($(px 480) + 2 * ROW))" click 1 keyup ctrl
wait_list_differs "Ctrl+click"
wait_settled "$MAIN" 10 "${FILE_LIST[@]}" || fail "the file list did not settle after Ctrl+click"
grab_region "$MAIN" "$WORK/list_two.png" "${FILE_LIST[@]}"
n=$(selected_pixels "$WORK/list_two.png")
((n >= 2 * ROW - 2)) || fail "Ctrl+click did not select a second log ($n highlighted pixels, $ROW a row)"
wait_region_equals "$MAIN" "$WORK/chart_one.png" 5 "${MAIN_CHART[@]}" || fail "selecting a second log changed the chart"
shot 08c-two-logs-selected
xdotool key Return
wait_region_changes "$MAIN" "$WORK/chart_one.png" 20 "${MAIN_CHART[@]}" || fail "Enter did not plot the two logs joined"
shot 08d-two-logs-joined

step "\"Print\" of the two logs joined: the page names both"
LOGS=()
while IFS= read -r name; do LOGS+=("$name"); done < <(cd "$WORK/data" && ls | grep -i '\.dat$' | LC_ALL=C sort -f)
click_twips "$MAIN" 13800 1080 1095 615
save_dialog "No printer found: save the chart as a PDF file" "$WORK/data/joined"
wait_file "$WORK/data/joined.pdf" || fail "no PDF was written at $WORK/data/joined.pdf"
pdftotext -layout "$WORK/data/joined.pdf" "$WORK/joined.txt"
pdftoppm -r 50 -png -singlefile "$WORK/data/joined.pdf" "$ART/joined"
for name in "${LOGS[0]}" "${LOGS[2]}"; do
  grep -qF "$name" "$WORK/joined.txt" || fail "the print of the joined logs does not name $name"
done

step "right-click a third log: \"Compare with <name>\" by keyboard draws it over the chart"
THIRD=${LOGS[3]}
pointer_off_chart
grab_region "$MAIN" "$WORK/chart_joined.png" "${MAIN_CHART[@]}"
before=$(app_windows "$APP_PID")
xdotool mousemove --window "$MAIN" "$(px 1200)" "$(($(px 480) + 3 * ROW))" click 3
wait_menu "$APP_PID" "$before" 5 || fail "a right-click on $THIRD opened no menu"
xdotool key Down Down   # "Join", "Compare with $THIRD"
shot 08e-compare-with-menu
xdotool key Return
pointer_off_chart
wait_region_changes "$MAIN" "$WORK/chart_joined.png" 20 "${MAIN_CHART[@]}" || fail "comparing with $THIRD did not change the chart"
shot 08f-compared

step "\"Print\" of the comparison: the legend names the compared log"
click_twips "$MAIN" 13800 1080 1095 615
save_dialog "No printer found: save the chart as a PDF file" "$WORK/data/compared"
wait_file "$WORK/data/compared.pdf" || fail "no PDF was written at $WORK/data/compared.pdf"
pdftotext -layout "$WORK/data/compared.pdf" - | tr -s ' ' >"$WORK/compared.txt"
pdftoppm -r 50 -png -singlefile "$WORK/data/compared.pdf" "$ART/compared"
grep -qF "TEMP. PV ($THIRD)" "$WORK/compared.txt" || fail "the print's legend has no \"TEMP. PV ($THIRD)\""

step "\"Remove comparison\" from the chart's menu (the Menu key, its letter O): the joined chart as before"
open_chart_menu Menu
shot 08g-remove-comparison-menu
xdotool key o   # "Remove c&omparison"
wait_region_equals "$MAIN" "$WORK/chart_joined.png" 20 "${MAIN_CHART[@]}" || fail "the chart did not return to the joined logs alone"
shot 08h-comparison-removed

step "Ctrl+click the second log and Enter: three logs joined; the first rewritten: the chart takes it in"
list_before
xdotool keydown ctrl mousemove --window "$MAIN" "$(px 1200)" "$(($(px 480) + ROW))" click 1 keyup ctrl
wait_list_differs "Ctrl+click on the second log"
xdotool key Return
pointer_off_chart
wait_region_changes "$MAIN" "$WORK/chart_joined.png" 20 "${MAIN_CHART[@]}" || fail "Enter did not plot the three logs joined"
wait_settled "$MAIN" 20 "${MAIN_CHART[@]}" || fail "the chart of three logs did not settle"
grab_region "$MAIN" "$WORK/chart_three.png" "${MAIN_CHART[@]}"
shot 08i-three-logs-joined
# Rewritten in place, as a controller starting a new test over the same file.
head -n 20 "$WORK/data/${LOGS[0]}" >"$WORK/first_rewritten"
cat "$WORK/first_rewritten" >"$WORK/data/${LOGS[0]}"
wait_region_changes "$MAIN" "$WORK/chart_three.png" 20 "${MAIN_CHART[@]}" || fail "the first joined log rewritten did not change the chart"
shot 08j-first-log-rewritten

step "close box: \"Quit?\" in \"Confirm\", answer No"
wmctrl -c "QX770 - Graph Viwer V1.1.0"
CONFIRM=$(wait_window "Confirm" 10) || fail "closing did not ask \"Quit?\""
shot 09-confirm
xdotool windowactivate --sync "$CONFIRM" >/dev/null 2>&1 || true
xdotool key n
wait_window_gone "Confirm" 10 || fail "the question did not close after No"
# The program still answering the close box below shows that No kept it
# running; these catch an end right after the question closed.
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
step "the program logged no warning"
if grep -E '^qt-(warning|critical|fatal):' "$WORK/app.log"; then fail "the program logged warnings (above)"; fi
STEP="done"
