#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the editor in a real SDL2 window on a virtual X display and drives it with keys typed through
# XTEST: the picture must appear in the window through the default colours, a space must set pixel
# (0,0) of glyph 0, clicks and a drag through XTEST must pick a colour, pick a character and move
# the red slider, and Escape must end the program with status 0. On the way, with no window
# manager on the display: the keypad's arrows with NumLock off move the cursor, the window tells
# the window system its minimum size and does not stay smaller, a press in the black border is no
# press, and Alt+Enter to full screen and back shows the whole picture, centred, each time.
# Then the extended mode: a click of
# 100 ms on a grid cell must flip it once, every time, 20 times in a row, and with unsaved work
# Escape and a request to quit must ask "Save changes? (y/n)" in the window, n leave the file as
# it was and y save it; with Caps Lock on the s key still saves. Last, two extended editors on the one display: Ctrl+C in one and Ctrl+V in
# the other pastes the glyph, the clipboard holding it as glyph13-convert's txt grid (read with
# xclip), and a grid a text editor put there pastes too.
#
# Usage: window_test.sh GLYPH13_BINARY DEFAULTS_DIR GLYPH13_CONVERT
#        (DEFAULTS_DIR holds fnt8x8.fnt and mode13h.pal)
set -euo pipefail

if [[ $# -ne 3 ]]; then
  echo "usage: $0 GLYPH13_BINARY DEFAULTS_DIR GLYPH13_CONVERT" >&2
  exit 2
fi
binary=$(realpath "$1")
defaults=$2
converter=$(realpath "$3")
timeout_s=10

tmp=$(mktemp -d)
export XDG_CONFIG_HOME="$tmp/config"  # the preview text of these runs of their own
xvfb_pid=""
editor_pid=""
first_pid=""  # the first of two editors at once

# stop PID SIGNAL: ends a process of ours that still runs.
stop() {
  if [[ -n $1 ]] && kill -0 "$1" 2>/dev/null; then
    kill "-$2" "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}

# The extended editor asks before it ends on a plain kill when it holds unsaved work, so the
# clean-up does not ask it; Xvfb is asked, to take its lock file away.
cleanup() {
  stop "$editor_pid" KILL
  stop "$first_pid" KILL
  stop "$xvfb_pid" TERM
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*" >&2
  if [[ -s $tmp/editor.err ]]; then
    echo "--- editor's standard error:" >&2
    cat "$tmp/editor.err" >&2
  fi
  exit 1
}

ok() { echo "ok: $*"; }

# poll, and a virtual display of our own.
# shellcheck source=tests/virtual_display.sh
source "$(dirname "$0")/virtual_display.sh"
poll_seconds=$timeout_s

cp "$defaults/fnt8x8.fnt" "$defaults/mode13h.pal" "$tmp/" || fail "cannot copy the default files from $defaults"

# ---- A virtual display ----

start_virtual_display 90 99 "$tmp/xvfb.log" || fail "no virtual X display could be started on :90-:99"
export DISPLAY=":$display"
ok "virtual display :$display is up"

# ---- The editor ----

# The window system's own libraries keep some memory to the end of the process; in a sanitized
# build that must not count as the editor's leak (the headless tests check the editor's memory).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

editor_running() { kill -0 "$editor_pid" 2>/dev/null; }
# The window counts once it is mapped: the editor keeps it hidden until it is finished.
find_window() {
  wid=$(xdotool search --all --onlyvisible --pid "$editor_pid" --name '^glyph13$' 2>/dev/null | head -n 1) && [[ -n $wid ]]
}
window_settled() { find_window || ! editor_running; }

# start_editor [OPTION]: starts the editor in $tmp (or $editor_folder), waits for its window and
# gives it the focus.
editor_folder=$tmp
start_editor() {
  (cd "$editor_folder" && SDL_VIDEODRIVER=x11 exec "$binary" "$@") >"$tmp/editor.out" 2>"$tmp/editor.err" &
  editor_pid=$!
  wid=""
  poll window_settled || true
  editor_running || fail "the editor ended before its window appeared"
  [[ -n $wid ]] || fail "no window named glyph13 appeared within ${timeout_s}s"
  timeout "$timeout_s" xdotool windowfocus --sync "$wid" || fail "cannot give the window the keyboard focus"
  ok "window $wid is open and has the focus"

  read_geometry
  ok "window is ${WIDTH}x${HEIGHT}: picture at scale $scale from ($origin_x,$origin_y)"
}

# The picture sits in the window at a whole-number scale, centred with black borders: sets X, Y,
# WIDTH, HEIGHT of the window, and scale, origin_x, origin_y of the picture in it.
read_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  scale=$((WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200))
  ((scale >= 1)) || fail "window is ${WIDTH}x${HEIGHT}, smaller than the 320x200 picture"
  origin_x=$(((WIDTH - 320 * scale) / 2))
  origin_y=$(((HEIGHT - 200 * scale) / 2))
}

# end_with KEY...: the keys typed must end the editor with status 0.
end_with() {
  xdotool key "$@"
  exited() { ! editor_running; }
  poll exited || fail "the editor is still running ${timeout_s}s after $*"
  status=0
  wait "$editor_pid" || status=$?
  editor_pid=""
  ((status == 0)) || fail "the editor exited with status $status after $*"
  ok "$* ends the editor with status 0"
}

start_editor

# Prints "r,g,b" of picture pixel (x, y), read from the middle of its square in a screenshot. The
# screenshot is only taken while the editor runs: given a window that is gone, import would wait
# for the user to pick one.
picture_pixel() {
  local wx=$((origin_x + scale * $1 + scale / 2)) wy=$((origin_y + scale * $2 + scale / 2))
  editor_running || return 1
  timeout 5 import -window "$wid" "$tmp/shot.png" 2>/dev/null || return 1
  convert "$tmp/shot.png" -format \
    "%[fx:int(255*p{$wx,$wy}.r+0.5)],%[fx:int(255*p{$wx,$wy}.g+0.5)],%[fx:int(255*p{$wx,$wy}.b+0.5)]" info:
}

pixel_is() { [[ $(picture_pixel "$1" "$2") == "$3" ]]; }
pixel_settled() { ! editor_running || pixel_is "$@"; }

# Waits until picture pixel (x, y) shows colour rgb; fails with what it shows instead.
expect_pixel() {
  local x=$1 y=$2 rgb=$3 what=$4
  poll pixel_settled "$x" "$y" "$rgb" || true
  editor_running || fail "the editor ended before this check: $what"
  pixel_is "$x" "$y" "$rgb" ||
    fail "$what: pixel ($x,$y) is $(picture_pixel "$x" "$y" || echo unreadable), not $rgb"
  ok "$what: pixel ($x,$y) is $rgb"
}

expect_pixel 0 0 170,0,0 "the grid line (colour 4) shows red"
pixel_is 7 7 0,0,0 || fail "cell (0,0) is not black before the space: $(picture_pixel 7 7 || echo unreadable)"
ok "cell (0,0) is black before the space"

xdotool key space
expect_pixel 7 7 170,170,170 "after space, cell (0,0) shows colour 7 (grey)"

# NumLock is off on a fresh display: keypad 6 is the right arrow, keypad 2 the down arrow.
xdotool key KP_Right space
expect_pixel 23 7 170,170,170 "keypad right arrow and space set pixel (1,0)"
xdotool key KP_Down space KP_Left KP_Up
expect_pixel 23 23 170,170,170 "keypad down arrow and space set pixel (1,1)"


# ---- The mouse ----
# The pointer is moved and pressed through XTEST at root positions: the window's position plus
# the middle of the picture pixel's square. The editor draws its own arrow at the pointer, so
# before a screenshot the pointer rests in the text area below the character map, where a press
# does nothing.

pointer_to() {
  xdotool mousemove $((X + origin_x + scale * $1 + scale / 2)) $((Y + origin_y + scale * $2 + scale / 2))
}
click_at() {
  pointer_to "$1" "$2"
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
pointer_away() { pointer_to 300 185; }

# Prints "r,g,b" of colour c in the palette file, its 0-63 levels shown as the window shows them.
file_color() {
  local levels
  read -r -a levels < <(od -An -tu1 -j $((3 * $1)) -N 3 "$tmp/mode13h.pal")
  echo "$(((levels[0] * 255 + 31) / 63)),$(((levels[1] * 255 + 31) / 63)),$(((levels[2] * 255 + 31) / 63))"
}

# Prints "ok" when every (x, y, rgb) triple given holds in one screenshot.
pixels_are() {
  local wx wy format="" expected="" shown
  while (($# >= 3)); do
    wx=$((origin_x + scale * $1 + scale / 2)) wy=$((origin_y + scale * $2 + scale / 2))
    format+="%[fx:int(255*p{$wx,$wy}.r+0.5)],%[fx:int(255*p{$wx,$wy}.g+0.5)],%[fx:int(255*p{$wx,$wy}.b+0.5)] "
    expected+="$3 "
    shift 3
  done
  editor_running || return 1
  timeout 5 import -window "$wid" "$tmp/shot.png" 2>/dev/null || return 1
  shown=$(convert "$tmp/shot.png" -format "$format" info:) || return 1
  last_shown=$shown
  [[ $shown == "$expected" ]]
}
pixels_settled() { ! editor_running || pixels_are "$@"; }

# Waits until all the (x, y, rgb) triples hold at once; fails with what the pixels show instead.
expect_pixels() {
  local what=$1
  shift
  last_shown=""
  poll pixels_settled "$@" || true
  editor_running || fail "the editor ended before this check: $what"
  pixels_are "$@" || fail "$what: pixels (x y rgb) $* show $last_shown"
  ok "$what"
}

grey=170,170,170
# Colour 47 is the 16th swatch of the second row, at (60,136)-(63,143).
click_at 60 140
pointer_away
expect_pixels "a click on colour 47's swatch puts the grey marker round it, inside it colour 47 ($(file_color 47))" \
  60 136 "$grey" 63 143 "$grey" 61 139 "$(file_color 47)"

# Character 200 is row 12, column 8 of the map, at (256,96)-(263,103); its glyph is the double
# corner ╚: its outer line runs down column 2 to row 4, then along row 4 to the right edge, and
# its inner line down column 4 to row 2, then along row 2.
click_at 259 99
pointer_away
expect_pixels "a click on character 200 makes its cell grey with the corner ╚ in black" \
  256 96 "$grey" 263 103 "$grey" 259 99 "$grey" 263 96 "$grey" 256 103 "$grey" \
  258 96 0,0,0 258 100 0,0,0 263 100 0,0,0 260 96 0,0,0 263 98 0,0,0

# A drag on the red slider from row 190 to row 150 sets red to 195 - 150 = 45: the white bar
# reaches from row 195 up to row 150.
pointer_to 141 190
xdotool mousedown 1
sleep 0.1
pointer_to 141 170
sleep 0.1
pointer_to 141 150
sleep 0.1
xdotool mouseup 1
pointer_away
expect_pixels "a drag on the red slider up to row 150 makes the bar white at row 160, black at row 140" \
  141 160 255,255,255 141 150 255,255,255 141 149 0,0,0 141 140 0,0,0

# ---- The window's size ----

window_size_is() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [[ ${WIDTH}x$HEIGHT == "$1" ]]
}
# Waits for the window to take the size WxH and reads its geometry anew.
expect_window_size() {
  poll window_size_is "$1" || fail "$2: the window is ${WIDTH}x${HEIGHT}, not $1"
  read_geometry
}
# The whole picture shows: its top-left corner (the grid's line), the grid's cell (0,0) as it is now,
# and the bottom corners of the slider panel (colour 4, red), at the window's present scale.
cell_0_0=$(picture_pixel 7 7) || fail "cannot read the grid's cell (0,0)"
expect_whole_picture() {
  expect_pixels "$1: the whole picture shows at scale $scale from ($origin_x,$origin_y)" \
    0 0 170,0,0 7 7 "$cell_0_0" 128 199 170,0,0 184 199 170,0,0
}

hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
[[ $hints == *"program specified minimum size: 320 by 200"* ]] ||
  fail "the window's size hints carry no minimum of 320x200: $hints"
ok "the window asks the window system for a minimum size of 320x200"
xdotool windowsize "$wid" 200 100
expect_window_size 320x200 "a resize to 200x100"
expect_whole_picture "after a resize to 200x100 the window is 320x200 again"

# ---- The black border ----
# At 1000x700 the picture is at scale 3 with borders of 20 and 50 pixels. A press in the left
# border beside the grid's cell (0,1) and one in the top border above cell (2,0) must leave both
# pixels as they were: the pointer is clamped to the picture's edge, but a press there is no press.

xdotool windowsize "$wid" 1000 700
expect_window_size 1000x700 "a resize to 1000x700"
border_click() {
  xdotool mousemove $((X + $1)) $((Y + $2)) mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
expect_whole_picture "at 1000x700"
cell_0_1=$(picture_pixel 7 23) && cell_2_0=$(picture_pixel 39 7) || fail "cannot read the grid's cells"
border_click 5 $((origin_y + 3 * 23))
border_click $((origin_x + 3 * 39)) 10
pointer_away
sleep 0.5
expect_pixels "clicks in the left and top borders toggle nothing" 7 23 "$cell_0_1" 39 7 "$cell_2_0"

# ---- Full screen ----
# Without a window manager the window covers the display (1280x1024: scale 4 from (0,112)) and
# goes back to where it was. A press in the bar above the grid's cell (6,0) is no press either.

xdotool key alt+Return
expect_window_size 1280x1024 "Alt+Enter"
expect_whole_picture "in full screen"
cell_6_0=$(picture_pixel 103 7) || fail "cannot read the grid's cell (6,0)"
border_click 400 5
pointer_away
sleep 0.5
expect_pixels "a click in the bar above the picture toggles nothing" 103 7 "$cell_6_0"
xdotool key alt+Return
expect_window_size 1000x700 "a second Alt+Enter"
expect_whole_picture "back from full screen"

end_with Escape

# ---- The extended mode ----
# The grid's frame shows once the editor polls its mouse; a click before that could come while the
# editor is still starting.
start_extended_editor() {
  start_editor --extended
  expect_pixel 0 0 170,0,0 "the extended editor has drawn its screen"
}

# A click of 100 ms on a grid cell flips it once however many polling passes it spans: cell (3,3)
# of glyph 0, blank, turns grey and black in turn. Twenty flips give the file's glyph back, so
# Escape then leaves without asking.

start_extended_editor
for ((click = 1; click <= 20; click++)); do
  click_at 56 56
  pointer_away
  if ((click % 2 == 1)); then shown=$grey; else shown=0,0,0; fi
  expect_pixels "extended mode: click $click of 20 flips cell (3,3) once" 56 56 "$shown"
done
end_with Escape

# With a change, Escape asks on the picture, in a grey frame, and n leaves without saving.
start_extended_editor
click_at 56 56
pointer_away
expect_pixels "extended mode: a click makes unsaved work" 56 56 "$grey"
xdotool key Escape
expect_pixels "extended mode: Escape with unsaved work asks, in a grey frame" 76 84 "$grey" 243 115 "$grey"
end_with n
cmp -s "$tmp/fnt8x8.fnt" "$defaults/fnt8x8.fnt" || fail "n saved the font"
ok "n left the font file as it was"

# A request to quit (SIGTERM, which SDL delivers as the same quit event as the window's close
# button) with unsaved work asks too, and y saves: byte 3 of glyph 0 gets bit 3.
start_extended_editor
click_at 56 56
pointer_away
expect_pixels "extended mode: a click makes unsaved work again" 56 56 "$grey"
kill -TERM "$editor_pid"
expect_pixels "extended mode: a request to quit with unsaved work asks" 76 84 "$grey" 243 115 "$grey"
end_with y
[[ $(od -An -tu1 -j 3 -N 1 "$tmp/fnt8x8.fnt" | tr -d ' ') == 8 ]] || fail "y did not save the changed glyph"
ok "y saved the font"

# Caps Lock never changes a command: with the lock on, the s key, which then types S, still saves
# (the window reports the lock in the shift state). Cell (3,3), set by the save above, is cleared
# and saved; with nothing unsaved, Escape then leaves at once.
start_extended_editor
click_at 56 56
pointer_away
expect_pixels "extended mode: a click clears the saved cell" 56 56 0,0,0
xdotool key Caps_Lock s Caps_Lock
byte_3_clear() { [[ $(od -An -tu1 -j 3 -N 1 "$tmp/fnt8x8.fnt" | tr -d ' ') == 0 ]]; }
poll byte_3_clear || fail "the s key under Caps Lock did not save"
ok "the s key under Caps Lock saves"
end_with Escape

# ---- Fonts of other sizes ----
# Debian's console fonts of 8x16 and 16x32, where the system has them: the grid shows the glyph's
# own cells and, past its 8 or 16 columns, the grid's frame; a click on the cell of the last row
# (column, row given for each) flips it, and y at the question saves exactly that one bit.
for case in 8x16:Lat15-Fixed16:4:124 16x32:Lat15-Terminus32x16:62:126; do
  IFS=: read -r size debian cell_x cell_y <<<"$case"
  packed=/usr/share/consolefonts/$debian.psf.gz
  if [[ ! -f $packed ]]; then
    ok "no $debian here: the $size window test is left out"
    continue
  fi
  gzip -dc "$packed" >"$tmp/font.psf"
  cp "$tmp/font.psf" "$tmp/before.psf"
  start_editor --extended font.psf
  expect_pixels "$size: the grid's frame past the glyph's columns, the last row's cell blank" \
    100 50 170,0,0 "$cell_x" "$cell_y" 0,0,0
  click_at "$cell_x" "$cell_y"
  pointer_away
  expect_pixels "$size: a click flips the cell of the last row" "$cell_x" "$cell_y" "$grey"
  kill -TERM "$editor_pid"
  expect_pixels "$size: a request to quit with unsaved work asks" 76 84 "$grey" 243 115 "$grey"
  end_with y
  [[ $(cmp -l "$tmp/before.psf" "$tmp/font.psf" | wc -l) == 1 ]] || fail "$size: the save changed more or less than one byte"
  ok "$size: y saved the one byte that holds the bit"
done

# ---- The clipboard ----
# Two extended editors, each in a folder of its own with the default files. In the first, cell
# (3,3) of glyph 0 is set and Ctrl+C copies the glyph: the clipboard holds the block of code 0 of
# the converter's txt grid of the font the first one then saves. In the second, Ctrl+V pastes it
# into its glyph 0, which its save shows; a grid put there with xclip, as a text editor would, pastes too.

for editor in one two; do
  mkdir "$tmp/$editor"
  cp "$defaults/fnt8x8.fnt" "$defaults/mode13h.pal" "$tmp/$editor/"
done
editor_folder=$tmp/one
start_extended_editor
first_pid=$editor_pid first_wid=$wid
click_at 56 56
pointer_away
expect_pixels "clipboard: the first editor's cell (3,3) is set" 56 56 "$grey"
xdotool key ctrl+c s
first_font_saved() { ! cmp -s "$tmp/one/fnt8x8.fnt" "$defaults/fnt8x8.fnt"; }
poll first_font_saved || fail "the first editor did not save its font"
"$converter" "$tmp/one/fnt8x8.fnt" "$tmp/one.txt" || fail "glyph13-convert cannot write the font as a txt grid"
sed '/^= 1$/,$d' "$tmp/one.txt" | sed '$d' >"$tmp/expected.txt"
clipboard_holds_grid() { xclip -o -selection clipboard >"$tmp/clipboard.txt" 2>/dev/null && cmp -s "$tmp/clipboard.txt" "$tmp/expected.txt"; }
poll clipboard_holds_grid || fail "the clipboard does not hold glyph 0 as the converter's txt grid: $(cat "$tmp/clipboard.txt")"
ok "Ctrl+C put glyph 0 on the clipboard as the converter's txt grid"

editor_folder=$tmp/two
start_extended_editor
pixel_is 56 56 0,0,0 || fail "the second editor's cell (3,3) is not clear before the paste"
xdotool key ctrl+v
expect_pixels "Ctrl+V in the second editor pastes the first one's glyph" 56 56 "$grey"
grid="= 65"$'\n'"#......."$'\n'$(printf '........\n%.0s' 1 2 3 4 5 6 7)
printf '%s\n' "$grid" | xclip -i -selection clipboard 2>/dev/null  # xclip holds it until the display ends
xdotool key ctrl+v
expect_pixels "a grid xclip put on the clipboard pastes: cell (0,0) set, (3,3) clear" 7 7 "$grey" 56 56 0,0,0
end_with Escape y
[[ $(od -An -tu1 -N 8 "$tmp/two/fnt8x8.fnt" | tr -s ' ') == " 1 0 0 0 0 0 0 0" ]] ||
  fail "the second editor saved glyph 0 as $(od -An -tu1 -N 8 "$tmp/two/fnt8x8.fnt")"
ok "the second editor saved the pasted glyph"

editor_pid=$first_pid wid=$first_wid
timeout "$timeout_s" xdotool windowfocus --sync "$wid" || fail "cannot give the first window the focus again"
end_with Escape
