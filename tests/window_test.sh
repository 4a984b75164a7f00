#!/usr/bin/env bash
# Runs the editor in a real SDL2 window on a virtual X display and drives it with keys typed through
# XTEST: the picture must appear in the window through the default colours, a space must set pixel
# (0,0) of glyph 0, and Escape must end the program with status 0.
#
# Usage: window_test.sh GLYPH13_BINARY DEFAULTS_DIR   (DEFAULTS_DIR holds fnt8x8.fnt and mode13h.pal)
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 GLYPH13_BINARY DEFAULTS_DIR" >&2
  exit 2
fi
binary=$(realpath "$1")
defaults=$2
timeout_s=10

tmp=$(mktemp -d)
xvfb_pid=""
editor_pid=""

cleanup() {
  for pid in "$editor_pid" "$xvfb_pid"; do
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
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

# Polls a command until it succeeds, for at most timeout_s seconds.
poll() {
  local deadline=$((SECONDS + timeout_s))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

cp "$defaults/fnt8x8.fnt" "$defaults/mode13h.pal" "$tmp/" || fail "cannot copy the default files from $defaults"

# ---- A virtual display ----

# The display is ours when its lock file names our server and the server answers.
display_ours() {
  [[ -r /tmp/.X$display-lock && $(tr -d ' \n' <"/tmp/.X$display-lock") == "$xvfb_pid" ]] &&
    DISPLAY=":$display" xdotool getmouselocation >/dev/null 2>&1
}
display_settled() { ! kill -0 "$xvfb_pid" 2>/dev/null || display_ours; }

# Takes the first free display number; another test may take the same one at the same moment, so a
# server that does not get its display moves on to the next number.
display=""
for n in {90..99}; do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display=$n
  if poll display_settled && display_ours; then break; fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  display=""
done
[[ -n $display ]] || fail "no virtual X display could be started on :90-:99"
export DISPLAY=":$display"
ok "virtual display :$display is up"

# ---- The editor ----

# The window system's own libraries keep some memory to the end of the process; in a sanitized
# build that must not count as the editor's leak (the headless tests check the editor's memory).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
(cd "$tmp" && SDL_VIDEODRIVER=x11 exec "$binary") >"$tmp/editor.out" 2>"$tmp/editor.err" &
editor_pid=$!

editor_running() { kill -0 "$editor_pid" 2>/dev/null; }
find_window() { wid=$(xdotool search --name '^glyph13$' 2>/dev/null | head -n 1) && [[ -n $wid ]]; }
window_settled() { find_window || ! editor_running; }

wid=""
poll window_settled || true
editor_running || fail "the editor ended before its window appeared"
[[ -n $wid ]] || fail "no window named glyph13 appeared within ${timeout_s}s"
timeout "$timeout_s" xdotool windowfocus --sync "$wid" || fail "cannot give the window the keyboard focus"
ok "window $wid is open and has the focus"

# The picture sits in the window at a whole-number scale, centred with black borders.
eval "$(xdotool getwindowgeometry --shell "$wid")"
scale=$((WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200))
((scale >= 1)) || fail "window is ${WIDTH}x${HEIGHT}, smaller than the 320x200 picture"
origin_x=$(((WIDTH - 320 * scale) / 2))
origin_y=$(((HEIGHT - 200 * scale) / 2))
ok "window is ${WIDTH}x${HEIGHT}: picture at scale $scale from ($origin_x,$origin_y)"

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

xdotool key Escape
exited() { ! editor_running; }
poll exited || fail "the editor is still running ${timeout_s}s after Escape"
status=0
wait "$editor_pid" || status=$?
editor_pid=""
((status == 0)) || fail "the editor exited with status $status after Escape"
ok "Escape ends the editor with status 0"
