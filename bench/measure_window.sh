#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the editor in a real SDL2 window on its own virtual X display, once in the classic mode
# on its 8x8 font and once in the extended mode on a font of 16x32 pixels and 512 glyphs:
#  - idle processor time over 10 s, as a percentage of one core, while colours 252-255 cycle
#    unseen (all black, as in the default palette) and then visibly (four different colours);
#  - the time from taking a key press or button press from SDL's queue to the end of the present
#    that follows it (the editor's GLYPH13_LATENCY_LOG), over 500 keys and 200 clicks;
#  - peak resident memory (VmHWM) of the editor after use, and of bench/bare_window, a bare SDL2
#    window presenting one streaming texture 70 times a second.
#
# Usage: measure_window.sh [BUILD_DIR]   (default: the build folder next to this script's folder;
#                                          it holds glyph13, bare_window and defaults/)
set -euo pipefail

build=$(realpath "${1:-$(dirname "$0")/../build}")
editor=$build/glyph13
bare=$build/bare_window
for file in "$editor" "$bare" "$build/defaults/fnt8x8.fnt" "$build/defaults/mode13h.pal"; do
  [[ -e $file ]] || { echo "missing $file (build first)" >&2; exit 2; }
done

# poll, a virtual display of our own, and end_processes.
# shellcheck source=tests/virtual_display.sh
source "$(dirname "$0")/../tests/virtual_display.sh"

tmp=$(mktemp -d)
pids=()
trap end_processes EXIT
trap 'exit 1' INT TERM

fail() { echo "FAIL: $*" >&2; exit 1; }

# ---- A virtual display of our own, on the first free number from :80 ----

start_virtual_display 80 89 "$tmp/xvfb.log" || fail "no virtual X display could be started on :80-:89"
pids+=("$xvfb_pid")
export DISPLAY=":$display" SDL_VIDEODRIVER=x11

# ---- Helpers ----

ticks() {  # utime + stime of a process, in clock ticks
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }  # the fields after the command name
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))  # fields 14 and 15 of the whole line
}
hwm_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
mb() { awk -v kb="$1" 'BEGIN {printf "%.1f", kb / 1024}'; }
renderer_of() {  # the GL driver the process loaded, if any
  grep -o '[^/]*_dri\.so' "/proc/$1/maps" 2>/dev/null | sort -u | tr '\n' ' ' || true
}
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
pointer_to() {  # picture pixel (x, y) as a root position, in the window measure_editor measures
  echo $((X + origin_x + scale * $1 + scale / 2)) $((Y + origin_y + scale * $2 + scale / 2))
}

# ---- The editor ----

cp "$build/defaults/fnt8x8.fnt" "$build/defaults/mode13h.pal" "$tmp/"
# Colours 252-255 are black in the default file: their cycling writes the registers 4 times a
# second but shows nothing. The second palette has four different colours there (0-63 levels), so
# that each step of the cycling is a visible change of the picture, to be presented.
cp "$tmp/mode13h.pal" "$tmp/black.pal"
printf '\077\000\000\000\077\000\000\000\077\077\077\000' |
  dd of="$tmp/mode13h.pal" bs=1 seek=756 conv=notrunc status=none
cp "$tmp/mode13h.pal" "$tmp/cycling.pal"

# The font of the largest size the extended mode edits: 16x32 pixels, 512 glyphs. Debian's
# Uni2-Terminus32x16 where the system has it, else a new blank font of that size saved by the
# replay runner.
big=$tmp/big.psf
if [[ -f /usr/share/consolefonts/Uni2-Terminus32x16.psf.gz ]]; then
  gzip -dc /usr/share/consolefonts/Uni2-Terminus32x16.psf.gz >"$big"
  big_font="Uni2-Terminus32x16, 16x32, 512 glyphs"
else
  [[ -x $build/glyph13-replay ]] || fail "missing $build/glyph13-replay (build first)"
  printf 'key 115\n' >"$tmp/save.txt"
  (cd "$tmp" && "$build/glyph13-replay" --extended --new 16x32x512 save.txt big.psf --out "$tmp/dumps") >/dev/null ||
    fail "the replay runner could not make a 16x32 font"
  big_font="a new blank font, 16x32, 512 glyphs"
fi

# Processor time of a process over 10 s, as a percentage of one core.
hz=$(getconf CLK_TCK)
idle_cpu() {
  local t0 t1 s0 s1
  t0=$(ticks "$1") s0=$(date +%s.%N)
  sleep 10
  t1=$(ticks "$1") s1=$(date +%s.%N)
  awk -v t=$((t1 - t0)) -v hz="$hz" -v s0="$s0" -v s1="$s1" 'BEGIN {printf "%.2f", 100 * t / hz / (s1 - s0)}'
}

# measure_editor NAME [OPTION...]: runs the editor with the options in $tmp and measures it; sets
# NAME_idle_black, NAME_idle, NAME_hwm, NAME_gl and leaves its latency log in $tmp/NAME.log.
measure_editor() {
  local name=$1 log=$tmp/$1.log editor_pid wid
  shift
  cp "$tmp/black.pal" "$tmp/mode13h.pal"
  (cd "$tmp" && GLYPH13_LATENCY_LOG=$log exec "$editor" "$@") >"$tmp/$name.out" 2>"$tmp/$name.err" &
  editor_pid=$!
  pids+=("$editor_pid")
  found() { wid=$(window_of glyph13) && [[ -n $wid ]]; }
  poll found || fail "$name: the editor's window did not appear"
  timeout 10 xdotool windowfocus --sync "$wid" || fail "$name: cannot focus the editor's window"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  scale=$((WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200))
  origin_x=$(((WIDTH - 320 * scale) / 2)) origin_y=$(((HEIGHT - 200 * scale) / 2))
  # shellcheck disable=SC2046
  xdotool mousemove $(pointer_to 300 185)  # the text area: the pointer rests where a press does nothing

  sleep 2
  printf -v "${name}_idle_black" %s "$(idle_cpu "$editor_pid")"
  cp "$tmp/cycling.pal" "$tmp/mode13h.pal"
  xdotool key g
  sleep 2
  printf -v "${name}_idle" %s "$(idle_cpu "$editor_pid")"

  # 500 keystrokes, '=' (the same command as '+') and '-' in turn, each repainting the character
  # map; then 200 clicks on one cell of the editing grid, each flipping a pixel of the glyph.
  local keys=() clicks=() i
  for ((i = 0; i < 250; ++i)); do keys+=(equal minus); done
  xdotool key --delay 20 "${keys[@]}"
  for ((i = 0; i < 200; ++i)); do clicks+=(mousedown 1 sleep 0.03 mouseup 1 sleep 0.03); done
  # shellcheck disable=SC2046
  xdotool mousemove $(pointer_to 40 40) "${clicks[@]}"
  sleep 1
  printf -v "${name}_hwm" %s "$(hwm_kb "$editor_pid")"
  printf -v "${name}_gl" %s "$(renderer_of "$editor_pid")"

  # The 200 flips give the glyph back, so Escape leaves at once; should the mode still ask, n.
  xdotool key Escape
  ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
  poll ended || { xdotool key n && poll ended; } || fail "$name: the editor did not end after Escape"
  wait "$editor_pid" || fail "$name: the editor ended with status $?"
  [[ -s $log ]] || fail "$name: the editor wrote no latency log"
}

measure_editor classic
measure_editor tall --extended big.psf

# ---- The bare window ----

"$bare" >"$tmp/bare.out" 2>&1 &
bare_pid=$!
pids+=("$bare_pid")
found_bare() { [[ -n $(window_of bare_window) ]]; }
poll found_bare || fail "the bare window did not appear"
sleep 5
bare_hwm=$(hwm_kb "$bare_pid")
bare_gl=$(renderer_of "$bare_pid")
kill "$bare_pid"
wait "$bare_pid" || true

# ---- The figures ----

# Prints the count, median, 99th percentile and maximum (nearest rank) of the times on its input.
stats() {
  sort -n | awk '{ v[NR] = $1 }
    END {
      m = int((NR + 1) / 2); p = int(NR * 0.99); if (p < NR * 0.99) p++
      printf "%d samples; median %.3f ms, 99th percentile %.3f ms, maximum %.3f ms\n",
             NR, v[m] / 1000, v[p] / 1000, v[NR] / 1000
    }'
}

# report NAME TITLE: the figures of one editor run.
report() {
  local idle_black=${1}_idle_black idle=${1}_idle hwm=${1}_hwm gl=${1}_gl log=$tmp/$1.log
  echo "$2:"
  echo "  GL driver:      ${!gl:-none}"
  echo "  idle CPU:       ${!idle} % of one core while colours 252-255 cycle visibly" \
    "(${!idle_black} % while they are all black)"
  echo "  latency:        $(stats <"$log")"
  # The log is in the order the presses were taken: g, the 500 keys, then the 200 clicks (and in
  # the extended mode at times the Escape that ends it).
  if (($(wc -l <"$log") >= 701)); then
    echo "    of the keys:  $(sed -n 2,501p "$log" | stats)"
    echo "    of the clicks: $(sed -n 502,701p "$log" | stats)"
  fi
  echo "  peak memory:    editor $(mb "${!hwm}") MB, bare window $(mb "$bare_hwm") MB," \
    "difference $(mb $((${!hwm} - bare_hwm))) MB"
}

echo "machine:          $(nproc) processors, $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "bare window:      GL driver ${bare_gl:-none}"
report classic "the classic mode, 8x8, 256 glyphs (fnt8x8.fnt)"
report tall "the extended mode, $big_font"
