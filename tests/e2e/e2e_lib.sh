# Helpers of the end-to-end runs (sourced): waiting for windows by title,
# clicks at designed places in twips, pixel regions compared with ImageMagick,
# the Save dialog, and printed PDFs read back with poppler. The caller sets
# ART (screenshots), WORK (scratch) and STEP, and SCALE once the main window is up.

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

# Pixels of the twips rectangle of WID (without one: all of it) that differ
# from a reference picture.
grab_region() {  # wid, out.png, [left, top, width, height (twips)]
  if (($# == 2)); then import -window "$1" "$2"; return; fi
  import -window "$1" "$WORK/win.png"
  convert "$WORK/win.png" -crop "$(px "$5")x$(px "$6")+$(px "$3")+$(px "$4")" +repage "$2"
}
changed_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print int($1) }'; }
# Waits up to $4 s until the region's count of pixels differing from the
# picture $3 passes the arithmetic test $2 on n ("n > 1000", "n == 0").
wait_region() {  # wid, test, reference.png, seconds, region (4 twips values)
  local wid=$1 test=$2 ref=$3 deadline=$((SECONDS + $4)) n=0
  shift 4
  while ((SECONDS < deadline)); do
    grab_region "$wid" "$WORK/now.png" "$@"
    n=$(changed_pixels "$ref" "$WORK/now.png")
    ((test)) && { cp "$WORK/now.png" "$ref.after.png"; echo "   pixels differing from the reference: $n"; return 0; }
    sleep 0.25
  done
  echo "   pixels differing from the reference: $n"
  return 1
}
# Until the region differs from $2 by more than 1000 pixels.
wait_region_changes() { wait_region "$1" "n > 1000" "${@:2}"; }
# Until the region differs from $2 at all (a highlight that moves, a new name).
wait_region_differs() { wait_region "$1" "n > 0" "${@:2}"; }

# Until two grabs of WID in a row (of the twips region, when given) are the
# same and show more than one colour: drawn, and no longer changing. Up to $2 s.
wait_settled() {  # wid, seconds, [region (4 twips values)]
  local wid=$1 deadline=$((SECONDS + $2))
  shift 2
  grab_region "$wid" "$WORK/settle_a.png" "$@"
  while ((SECONDS < deadline)); do
    sleep 0.2
    grab_region "$wid" "$WORK/settle_b.png" "$@"
    if [ "$(changed_pixels "$WORK/settle_a.png" "$WORK/settle_b.png")" = 0 ] &&
       (($(convert "$WORK/settle_b.png" -format %k info:) > 1)); then return 0; fi
    mv "$WORK/settle_b.png" "$WORK/settle_a.png"
  done
  return 1
}
# Until the region equals the picture $2 exactly (drawing is deterministic,
# so the same log gives the same pixels).
wait_region_equals() { wait_region "$1" "n == 0" "${@:2}"; }

# Menus pop up as windows of their own: the count of the program's (pid $1)
# visible windows, and a wait of up to $3 s until it passes $2.
app_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }
wait_menu() {  # pid, windows before, seconds
  local deadline=$((SECONDS + $3))
  while ((SECONDS < deadline)); do
    # Nothing outside the program shows when the menu has taken the keyboard:
    # a short pause after it is seen.
    (($(app_windows "$1") > $2)) && { sleep 0.3; return 0; }
    sleep 0.1
  done
  return 1
}

# Types a path into the Save dialog titled $1 and presses Enter.
save_dialog() {  # title, path
  local wid
  wid=$(wait_window "$1" 15) || fail "the Save dialog \"$1\" did not open"
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
  xdotool key ctrl+a BackSpace
  xdotool type --delay 15 "$2"
  xdotool key Return
  wait_window_gone "$1" 10 || fail "the Save dialog \"$1\" did not close"
}

# Words of a PDF with their boxes: "yMin yMax xMin text" per line.
pdf_words() {
  pdftotext -bbox "$1" - | sed -n 's/.*xMin="\([0-9.]*\)" yMin="\([0-9.]*\)" xMax="[0-9.]*" yMax="\([0-9.]*\)">\([^<]*\)<.*/\2 \3 \1 \4/p'
}
# Files are put in place in one step once complete: wait up to 15 s for one.
wait_file() {  # path
  for _ in $(seq 150); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# Checks a printed chart: axis title at its point size, legend and a time label.
check_print() {  # pdf, expected first time label
  local words
  wait_file "$1" || fail "no PDF was written at $1"
  words=$(pdf_words "$1")
  echo "$words" | awk '$4 == "TIME" { h = $2 - $1; found = 1 } END { exit !(found && h < 24) }' \
    || fail "$1: the axis title TIME is missing or not at its point size"
  echo "$words" | grep -q ' TEMP\.$' || fail "$1: the legend is missing"
  local first
  first=$(echo "$words" | awk '$4 ~ /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$/ { print $3, $4 }' | sort -n | head -n1 | cut -d' ' -f2)
  [ "$first" = "$2" ] || fail "$1: the first time label is '$first', expected '$2'"
  pdftoppm -r 50 -png -singlefile "$1" "$ART/$(basename "$1" .pdf)"
}
