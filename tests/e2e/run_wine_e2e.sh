#!/usr/bin/env bash
# End-to-end run of the Windows build (QX770_GView.exe) under wine, with Qt's
# windows platform on a virtual X display and a window manager, driven by
# real input events (xdotool), the program in a folder with Korean letters
# on a Windows whose ANSI code page is not Korean (wine's follows the locale):
#   the file list shows the logs of a folder given as Z:\...; a click plots a
#   log (the chart region holds the series' colours); "Graph Save" writes a
#   BMP through the Windows Save dialog, read back by ImageMagick; "Print"
#   with no printer (wine has none) writes a PDF whose time labels poppler
#   reads; "Excel" where no program opens workbooks gives the message and
#   "Save As...", and openpyxl reads the workbook; the folder
#   dialog chooses a data folder with Korean letters; the close box asks
#   "Quit?" and "Yes" ends the program; the next start lists that folder, and
#   "?" opens the help. Then the command line: "--report" without any font
#   folder given writes a PDF whose text (a Korean log name included) poppler
#   reads, and in a console window --version and a message naming a Korean
#   file come out in Unicode.
#
#   tests/e2e/run_wine_e2e.sh BUILD_WIN_DIR
#
# The wine prefix is $WINEPREFIX, by default the one scripts/build-windows.sh
# sets up in BUILD_WIN_DIR.
# Screenshots of every step go to BUILD_WIN_DIR/e2e-artifacts/; the whole run
# is limited to 420 s (wine's first start in a prefix takes 15-25 s).
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  cd "$(dirname "$0")/../.."
  BUILD_DIR="$(cd "${1:-build-win}" && pwd)"
  [ -f "$BUILD_DIR/QX770_GView.exe" ] || { echo "wine e2e: $BUILD_DIR/QX770_GView.exe is not built"; exit 1; }
  for tool in xvfb-run xdotool wmctrl openbox import compare convert wine pdftotext pdffonts script; do
    command -v "$tool" >/dev/null || { echo "wine e2e: $tool is missing"; exit 1; }
  done
  ART="$BUILD_DIR/e2e-artifacts"
  rm -rf "$ART" && mkdir -p "$ART"
  exec timeout -k 10 420 xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    bash "$PWD/tests/e2e/run_wine_e2e.sh" --inside "$BUILD_DIR" "$PWD/samples" "$ART"
fi

# ---- inside the virtual display -------------------------------------------
BUILD_DIR=$2 SAMPLES=$3 ART=$4
WORK="$(mktemp -d)"
APP_PID="" WM_PID="" STEP="start"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$BUILD_DIR/wineprefix}
# Wine hands Qt the variables that begin with WINEQT_ as QT_.
export WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_MESSAGE_PATTERN="qt-%{type}: %{message}"
# A user's Windows names no font folder for Qt: the program finds the system's.
unset WINEQT_QPA_FONTDIR
APP="$WORK/시험 프로그램"          # the program's folder
KOREAN_DATA="$APP/온도 자료"       # the data folder chosen in the folder dialog
mkdir -p "$WORK/data" "$KOREAN_DATA"
cp "$SAMPLES"/* "$WORK/data/"
cp "$SAMPLES"/* "$KOREAN_DATA/"
KOREAN_LOG="온도.DAT"
cp "$WORK/data/$(cd "$WORK/data" && ls | grep -i '\.dat$' | head -n1)" "$KOREAN_DATA/$KOREAN_LOG"

cleanup() {
  local rc=$?
  if [ -n "$APP_PID" ]; then kill -9 "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; fi || true
  wineserver -k 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -f "$WORK/app.log" ] && cp "$WORK/app.log" "$ART/app.log"
  rm -rf "$WORK"
  if [ $rc = 0 ]; then echo "wine e2e: all steps passed (screenshots in $ART)"
  else echo "wine e2e: FAILED at step: $STEP (screenshots in $ART)"; fi
}
trap cleanup EXIT

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

winpath() { echo "Z:${1//\//\\}"; }

# Types a path into the Save dialog titled $1 and presses Enter. The file
# name field of wine's dialog is a Win32 edit control, which takes no Ctrl+A:
# its text is selected from its end instead.
save_dialog() {  # title, path
  local wid
  wid=$(wait_window "$1" 15) || fail "the Save dialog \"$1\" did not open"
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  xdotool key End shift+Home BackSpace
  xdotool type --delay 15 "$2"
  xdotool key Return
  wait_window_gone "$1" 10 || fail "the Save dialog \"$1\" did not close"
}

# The program, started from its folder; its log appended to app.log.
start_app() {
  (cd "$APP" && exec wine QX770_GView.exe) >>"$WORK/app.log" 2>&1 &
  APP_PID=$!
  MAIN=$(wait_window "QX770 - Graph Viwer V1.1.0" 90) || fail "the main window did not appear"
  xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1 || true
}

# The close box, "Quit?", Yes: the program ends with exit code 0.
quit_app() {  # screenshot name
  wmctrl -c "QX770 - Graph Viwer V1.1.0"
  CONFIRM=$(wait_window "Confirm" 15) || fail "closing did not ask \"Quit?\""
  shot "$1"
  xdotool windowactivate --sync "$CONFIRM" >/dev/null 2>&1 || true
  xdotool key y
  for ((i = 0; i < 100; i++)); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$APP_PID" 2>/dev/null && { ps -eo pid,etimes,args | grep -a "[Q]X770_GView.exe" | cut -c1-120; fail "the program is still running 20 s after Yes"; }
  local rc=0
  wait "$APP_PID" || rc=$?
  APP_PID=""
  [ "$rc" = 0 ] || fail "the program ended with exit code $rc"
}

# Distinct colours that are not greys, with at least 20 pixels each, in a picture.
series_colours() {
  convert "$1" -format %c histogram:info:- |
    awk -F'[(),]' '{ n = $1 + 0; r = $2 + 0; g = $3 + 0; b = $4 + 0
      if (n >= 20 && (r != g || g != b)) c++ } END { print c + 0 }'
}

step "window manager"
openbox >/dev/null 2>&1 &
WM_PID=$!
for ((i = 0; i < 50; i++)); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.2; done
wmctrl -m >/dev/null 2>&1 || fail "openbox did not start"

step "start QX770_GView.exe under wine from a Korean folder, its settings beside it, the data folder a Z: path"
cp -r "$BUILD_DIR"/QX770_GView.exe "$BUILD_DIR"/*.dll "$BUILD_DIR"/platforms "$BUILD_DIR"/styles "$APP/"
cp -r "$BUILD_DIR/Help" "$APP/"
printf '%s\r\n' "$(winpath "$WORK/data")" >"$APP/Folder.CFG"
start_app
WIDTH=$(xdotool getwindowgeometry --shell "$MAIN" | sed -n 's/^WIDTH=//p')
SCALE=$(awk -v w="$WIDTH" 'BEGIN { printf "%.4f", w / 1016 }')
echo "   main window $MAIN, width $WIDTH px, scale $SCALE"
sleep 2
shot 01-started

MAIN_CHART=(3300 3300 11000 7200)
grab_region "$MAIN" "$WORK/main_empty.png" "${MAIN_CHART[@]}"

step "click the first log of the file list: the chart plots it in the series' colours"
xdotool mousemove --window "$MAIN" "$(px 1200)" "$(px 480)" click 1
wait_region_changes "$MAIN" "$WORK/main_empty.png" 30 "${MAIN_CHART[@]}" || fail "the chart did not change after the click"
sleep 1
grab_region "$MAIN" "$WORK/main_plotted.png" "${MAIN_CHART[@]}"
colours=$(series_colours "$WORK/main_plotted.png")
echo "   colours in the chart region: $colours"
((colours >= 4)) || fail "the chart region holds $colours colours, not the series'"
shot 02-log-plotted
FIRST_LOG=$(cd "$WORK/data" && ls | grep -i '\.dat$' | LC_ALL=C sort -f | head -n1)
FIRST_TIME=$(head -n1 "$WORK/data/$FIRST_LOG" | cut -f3 | tr -d '\r')

step "\"Graph Save\" through the Windows Save dialog: a BMP that ImageMagick reads"
import -window "$MAIN" "$WORK/before_save.png"
convert "$WORK/before_save.png" -crop "$(px 15015)x$(px 8175)+$(px 120)+$(px 2760)" +repage "$WORK/chart_before.png"
click_twips "$MAIN" 10680 120 1815 375
# Wine's Save dialog adds its filter's suffix (.BMP) to a name that does not
# end in it letter for letter, case included.
save_dialog "Save As" "$(winpath "$WORK/data/graph.BMP")"
wait_file "$WORK/data/graph.BMP" || fail "no picture was written at $WORK/data/graph.BMP"
sleep 1
convert "$WORK/data/graph.BMP" "$ART/graph.png" || fail "ImageMagick cannot read the saved picture"
n=$(changed_pixels "$WORK/chart_before.png" "$ART/graph.png" || true)
echo "   pixels of the picture differing from the screen before the click: $n"
colours=$(series_colours "$ART/graph.png")
((colours >= 4)) || fail "the saved picture holds $colours colours, not the chart's"
shot 03-graph-saved
BOX=$(wait_window "QX770_GView" 3 || true)
[ -z "$BOX" ] || { xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true; xdotool key Return; }

step "\"Print\" without a printer: a PDF of the chart with its time labels"
click_twips "$MAIN" 13800 1080 1095 615
save_dialog "No printer found: save the chart as a PDF file" "$(winpath "$WORK/data/main.pdf")"
check_print "$WORK/data/main.pdf" "$FIRST_TIME"
shot 04-printed

step "\"Excel\" where nothing opens workbooks: a message and \"Save As...\""
click_twips "$MAIN" 12600 120 1215 375
BOX=$(wait_window "QX770_GView" 60) || fail "no message came when no program opened the workbook"
shot 05-excel-no-program
xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true
xdotool key Return   # "Save As..." is the default button
save_dialog "Save the workbook" "$(winpath "$WORK/data/kept.xlsx")"
wait_file "$WORK/data/kept.xlsx" || fail "no workbook was written"
/usr/bin/python3 - "$WORK/data/kept.xlsx" "$WORK/data/$FIRST_LOG" <<'PY' || fail "the saved workbook does not hold the log"
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True)["Graph Data"]
lines = sum(1 for _ in open(sys.argv[2], "rb").read().split(b"\r\n") if _)
rows = sum(1 for _ in ws.iter_rows())
sys.exit(0 if rows == lines + 1 else 1)
PY

step "folder dialog: the Korean data folder chosen from the keyboard (last in the list: End, Enter opens it, Alt+O is OK)"
click_twips "$MAIN" 4560 240 5415 255
FOLDER=$(wait_window "Select Folder" 15) || fail "the folder dialog did not open"
xdotool windowactivate --sync "$FOLDER" >/dev/null 2>&1 || true
click_twips "$FOLDER" 120 600 3135 4080
xdotool key End Return
sleep 1
shot 06-folder-chosen
xdotool key alt+o
wait_window_gone "Select Folder" 10 || fail "the folder dialog did not close"
printf '   Folder.CFG: '; head -c 3 "$APP/Folder.CFG" | od -An -tx1
tr -d '\r' <"$APP/Folder.CFG" | sed '1s/^\xEF\xBB\xBF//' | grep -q "온도 자료\$" ||
  fail "Folder.CFG does not hold the Korean folder: $(od -c "$APP/Folder.CFG" | head -n3)"

step "close box, \"Quit?\", Yes: the program ends with exit code 0"
quit_app 07-confirm

step "the next start lists the Korean data folder: its first log plots"
start_app
sleep 2
grab_region "$MAIN" "$WORK/main_empty2.png" "${MAIN_CHART[@]}"
xdotool mousemove --window "$MAIN" "$(px 1200)" "$(px 480)" click 1
wait_region_changes "$MAIN" "$WORK/main_empty2.png" 30 "${MAIN_CHART[@]}" ||
  fail "no log of the Korean data folder plotted after the restart"
shot 08-restarted-in-korean-folder

step "\"?\" from the Korean folder opens the help"
before=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)
click_twips "$MAIN" 10080 120 495 375
HELP=""
for ((i = 0; i < 100; i++)); do
  HELP=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name . 2>/dev/null | sort) | head -n1)
  [ -n "$HELP" ] && break
  sleep 0.2
done
[ -n "$HELP" ] || fail "\"?\" opened no window"
sleep 2
echo "   help window: $(xdotool getwindowname "$HELP")"
shot 09-help
xdotool getwindowname "$HELP" | grep -qi "QX770\|help" || fail "\"?\" opened \"$(xdotool getwindowname "$HELP")\", not the help"
wmctrl -ic "$HELP" || true

step "close again: the program ends with exit code 0"
quit_app 10-confirm

step "the program logged no warning"
# Less what wine itself gives rise to: calls of Qt's windows platform that
# wine does not implement (per-monitor DPI, the system's icons), and
# ShellExecute's error 31 (no program for .xlsx), the step above.
WINE_ONLY='EnableNonClientDpiScaling\(\) failed|SetProcessDpiAwarenessContext\(|fromWinHICON\(\), failed to GetIconInfo|ShellExecute .*\.xlsx. failed \(error 31\)'
if grep -E '^qt-(warning|critical|fatal):' "$WORK/app.log" | grep -Ev "$WINE_ONLY"; then
  fail "the program logged warnings (above)"
fi

step "--report, with no font folder given: the PDF's text, the Korean log name included, in the system's fonts"
rm -f "$WORK/report.pdf"
(cd "$APP" && wine QX770_GView.exe --report "$(winpath "$WORK/report.pdf")" "$(winpath "$KOREAN_DATA/$KOREAN_LOG")") ||
  fail "--report failed"
pdffonts "$WORK/report.pdf" | tail -n +3 | grep -q . || fail "the report embeds no font"
pdftotext -layout "$WORK/report.pdf" "$ART/report.txt"
grep -q "^Log: *$KOREAN_LOG" "$ART/report.txt" || fail "the report's text does not name $KOREAN_LOG: $(head -n3 "$ART/report.txt")"
grep -q "Tolerances: *± 2 °C" "$ART/report.txt" || fail "the report's text lacks its tolerances"
pdftoppm -r 50 -png -singlefile "$WORK/report.pdf" "$ART/report"

step "the command line in a console window: --version, and a message naming a Korean file, in Unicode"
said=$(cd "$APP" && timeout 60 script -qc "wine cmd /c \"QX770_GView.exe --version & QX770_GView.exe --report x.pdf 없는.DAT\"" /dev/null |
  sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | tr -d '\r')
echo "$said" | sed 's/^/   /'
echo "$said" | grep -q "^QX770_GView 1\.1\.0$" || fail "--version printed nothing in the console"
echo "$said" | grep -q "Cannot read the log .*없는\.DAT: there is no such file\." || fail "the Korean file name did not reach the console"

STEP="done"
