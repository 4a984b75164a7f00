#!/usr/bin/env bash
# Checks the Debian package as a user gets it: lintian, the desktop entry, the AppStream metainfo,
# the man pages, the hardening of the programs, and then the programs themselves, run from the
# package unpacked into a temporary root: glyph13-convert --version and a conversion, a
# glyph13-replay script, and the editor started through the menu entry's launcher on a virtual X
# display with a fresh XDG_DATA_HOME (it seeds the user's folder, draws the screen, and a save
# lands in that folder).
#
# Usage: package_test.sh GLYPH13_DEB
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 GLYPH13_DEB" >&2
  exit 2
fi
deb=$(realpath "$1")
timeout_s=10

# poll, a virtual display of our own, and end_processes.
# shellcheck source=tests/virtual_display.sh
source "$(dirname "$0")/virtual_display.sh"
poll_seconds=$timeout_s

tmp=$(mktemp -d)
pids=()
trap end_processes EXIT
trap 'exit 1' INT TERM

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

# Prints "OFFSET:BITS" (from 0, the changed bits as a number) for each byte where two files differ.
changed_bits() {
  { cmp -l "$1" "$2" || true; } | while read -r position old new; do
    echo "$((position - 1)):$((8#$old ^ 8#$new))"
  done
}

version=$(dpkg-deb -f "$deb" Version)
root=$tmp/root
dpkg-deb -x "$deb" "$root"
ok "$(basename "$deb") (version $version) unpacks into a temporary root"

# ---- What the package holds ----

app_id=org.glyph13.Glyph13
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
# The install's files under /usr (Debian compresses the man pages), Debian's own, and nothing else.
expected=$({
  sed -e '/^#/d' -e 's|^|usr/|' -e 's|^usr/share/man/.*|&.gz|' "$(dirname "$0")/installed_files.txt"
  printf 'usr/share/doc/glyph13/%s\n' README.md.gz changelog.gz copyright
} | sort)
held=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[[ $held == "$expected" ]] || fail "the package's files differ from the install's: $(diff <(echo "$expected") <(echo "$held"))"
ok "the package holds the programs, the launcher, the default files, man pages, desktop entry, metainfo and icons"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2-2.0-0 libx11-6 libpng16-16; do
  [[ ", $depends," =~ ,\ ${lib}[\ ,] ]] || fail "Depends names no $lib: $depends"
done
ok "Depends, worked out from the programs' libraries: $depends"

# ---- The checkers ----

lintian --fail-on error,warning "$deb" >"$tmp/lintian.txt" 2>&1 ||
  fail "lintian reports errors or warnings: $(grep -v 'root privileges' "$tmp/lintian.txt")"
ok "lintian reports no error and no warning"

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
ok "desktop-file-validate accepts the desktop entry"

appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.txt" 2>&1 ||
  fail "appstreamcli rejects the metainfo: $(cat "$tmp/appstream.txt")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's newest release is not $version"
ok "appstreamcli validate --no-net accepts the metainfo, whose release is $version"

for page in man6/glyph13.6 man1/glyph13-convert.1 man1/glyph13-replay.1; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page.gz" >"$tmp/page.txt" 2>"$tmp/warnings.txt" ||
    fail "man cannot show $page"
  [[ ! -s $tmp/warnings.txt ]] || fail "man warns about $page: $(cat "$tmp/warnings.txt")"
  grep -q '^EXAMPLES' "$tmp/page.txt" || fail "$page has no EXAMPLES section"
done
ok "man --warnings shows the three man pages without a warning"

for size in 48 64 128 256; do
  shown=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/glyph13.png")
  [[ $shown == "${size}x$size" ]] || fail "the ${size}x$size icon is $shown"
done
# The SVG draws one square per set pixel of the letter G (code 71) of the default font, and the tile.
ink=$(od -An -tu1 -j $((8 * 71)) -N 8 "$root/usr/share/glyph13/fnt8x8.fnt" |
  awk '{ for (i = 1; i <= NF; i++) for (b = $i; b; b = int(b / 2)) n += b % 2 } END { print n }')
rects=$(grep -c '<rect ' "$root/usr/share/icons/hicolor/scalable/apps/glyph13.svg")
((rects == ink + 1)) || fail "the SVG icon has $rects squares, not the tile and the $ink pixels of G"
ok "the icons are 48, 64, 128 and 256 pixels square, and the SVG draws the $ink pixels of G"

# Debian's hardening: position-independent, read-only relocations bound at start, stack protector
# and fortified library calls.
for program in glyph13 glyph13-convert glyph13-replay; do
  elf=$(readelf -h -lW -d --dyn-syms "$root/usr/bin/$program")
  [[ $elf =~ Type:\ *DYN ]] || fail "$program is not position-independent"
  [[ $elf == *GNU_RELRO* ]] || fail "$program has no read-only relocations"
  [[ $elf == *BIND_NOW* ]] || fail "$program does not bind at start"
  [[ $elf == *__stack_chk_fail* ]] || fail "$program has no stack protector"
  [[ $elf =~ __[a-z]*printf_chk ]] || fail "$program has no fortified calls"
done
ok "the three programs are built with Debian's hardening flags"

# ---- glyph13-convert and glyph13-replay from the unpacked root ----

convert=$root/usr/bin/glyph13-convert
defaults=$root/usr/share/glyph13
for program in glyph13 glyph13-convert; do
  shown=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  [[ $shown == "$program $version" ]] || fail "$program --version says '$shown', not $program $version"
done
ok "the installed glyph13 and glyph13-convert --version say $version"

"$convert" "$defaults/fnt8x8.fnt" "$tmp/default.psf.gz" || fail "the installed glyph13-convert cannot write a PSF"
"$convert" "$tmp/default.psf.gz" "$tmp/back.fnt" || fail "the installed glyph13-convert cannot read its PSF back"
cmp -s "$defaults/fnt8x8.fnt" "$tmp/back.fnt" || fail "the default font does not come back from PSF byte for byte"
ok "the installed glyph13-convert carries the default font to a gzipped PSF and back unchanged"

mkdir "$tmp/replay"
cp "$defaults/fnt8x8.fnt" "$defaults/mode13h.pal" "$tmp/replay/"
printf '%s\n' 'key 46' 'key 0 77' 'key 32' 'key 115' 'passes 1' 'dump toggled' >"$tmp/replay/toggle.txt"
(cd "$tmp/replay" && "$root/usr/bin/glyph13-replay" toggle.txt --out dumps >/dev/null) ||
  fail "the installed glyph13-replay failed on its script"
# Character 1, row 0, column 1: byte 8 (the 9th, as cmp counts), bit 1.
[[ $(changed_bits "$defaults/fnt8x8.fnt" "$tmp/replay/fnt8x8.fnt") == "8:2" ]] ||
  fail "the replay's save changed $(changed_bits "$defaults/fnt8x8.fnt" "$tmp/replay/fnt8x8.fnt"), not bit 1 of byte 8 alone"
[[ -s $tmp/replay/dumps/toggled.png && -s $tmp/replay/dumps/toggled.raw ]] || fail "the replay wrote no dump"
ok "the installed glyph13-replay runs a script: a toggled pixel is saved and the picture dumped"

# ---- The launcher ----

launcher=$root$(sed -n 's/^Exec=//p' "$desktop")
[[ -x $launcher ]] || fail "the desktop entry's Exec is not the installed launcher: $launcher"

# Without a display the editor ends at once, after the launcher has seeded the folder: a file
# already there is kept, a missing one is copied in, and a relative XDG_DATA_HOME counts as unset.
mkdir -p "$tmp/home/.local/share/glyph13"
echo "the user's own font" >"$tmp/home/.local/share/glyph13/fnt8x8.fnt"
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/home" XDG_DATA_HOME=relative SDL_VIDEODRIVER=x11 \
  timeout "$timeout_s" "$launcher" >/dev/null 2>&1 || true
[[ $(cat "$tmp/home/.local/share/glyph13/fnt8x8.fnt") == "the user's own font" ]] ||
  fail "the launcher replaced a font that was already in the user's folder"
cmp -s "$defaults/mode13h.pal" "$tmp/home/.local/share/glyph13/mode13h.pal" ||
  fail "the launcher did not put the missing palette into ~/.local/share/glyph13"
ok "the launcher keeps the user's files and seeds only what is missing (relative XDG_DATA_HOME: ~/.local/share)"

start_virtual_display 80 89 "$tmp/xvfb.log" || fail "no virtual X display could be started on :80-:89"
pids+=("$xvfb_pid")
export DISPLAY=":$display"

folder=$tmp/data/glyph13
XDG_DATA_HOME=$tmp/data HOME="$tmp/home" SDL_VIDEODRIVER=x11 "$launcher" >"$tmp/editor.out" 2>"$tmp/editor.err" &
editor_pid=$!
pids+=("$editor_pid")
editor_running() { kill -0 "$editor_pid" 2>/dev/null; }
# The window is found by the class that the desktop entry's StartupWMClass names.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
find_window() { wid=$(xdotool search --onlyvisible --class "^$wm_class\$" 2>/dev/null | head -n 1) && [[ -n $wid ]]; }
window_settled() { find_window || ! editor_running; }
wid=""
poll window_settled || true
if ! editor_running; then
  kill -0 "$xvfb_pid" 2>/dev/null && server="still runs" || server="has ended: $(tail -n 3 "$tmp/xvfb.log")"
  fail "the editor ended before its window appeared: $(cat "$tmp/editor.err") (the X server on :$display $server)"
fi
[[ -n $wid ]] || fail "no window of class $wm_class appeared within ${timeout_s}s"
for name in fnt8x8.fnt mode13h.pal; do
  cmp -s "$defaults/$name" "$folder/$name" || fail "the launcher did not seed $folder/$name"
done
ok "through the launcher a window of class $wm_class opens, and $folder holds the default files"

timeout "$timeout_s" xdotool windowfocus --sync "$wid" || fail "cannot give the window the keyboard focus"
eval "$(xdotool getwindowgeometry --shell "$wid")"
scale=$((WIDTH / 320 < HEIGHT / 200 ? WIDTH / 320 : HEIGHT / 200))
((scale >= 1)) || fail "the window is ${WIDTH}x${HEIGHT}, smaller than the picture"
# Picture pixel (0,0) is the editing grid's red frame (colour 4 of the default palette).
grid_corner() {
  local wx=$(((WIDTH - 320 * scale) / 2 + scale / 2)) wy=$(((HEIGHT - 200 * scale) / 2 + scale / 2))
  editor_running || return 1
  timeout 5 import -window "$wid" "$tmp/shot.png" 2>/dev/null || return 1
  [[ $(convert "$tmp/shot.png" -format "%[fx:int(255*p{$wx,$wy}.r+0.5)],%[fx:int(255*p{$wx,$wy}.g+0.5)],%[fx:int(255*p{$wx,$wy}.b+0.5)]" info:) == 170,0,0 ]]
}
poll grid_corner || fail "the window does not show the editing grid's red frame"
ok "the editor draws its screen: the grid's frame shows red"

# Space sets pixel (0,0) of character 0, s saves: the font in the user's folder changes there.
xdotool key space
xdotool key s
saved() { ! cmp -s "$defaults/fnt8x8.fnt" "$folder/fnt8x8.fnt"; }
poll saved || fail "no save landed in $folder"
[[ $(changed_bits "$defaults/fnt8x8.fnt" "$folder/fnt8x8.fnt") == "0:1" ]] ||
  fail "the save changed $(changed_bits "$defaults/fnt8x8.fnt" "$folder/fnt8x8.fnt"), not bit 0 of byte 0 alone"
ok "space and s save the font into $folder"

# The launcher starts the extended mode: after a second space (an unsaved change) Escape asks
# "Save changes? (y/n)" and y saves before leaving, so the font is the default one again. (The
# classic mode would leave at Escape without saving.)
xdotool key space Escape y
exited() { ! editor_running; }
poll exited || fail "the editor is still running ${timeout_s}s after Escape and y"
status=0
wait "$editor_pid" || status=$?
((status == 0)) || fail "the editor exited with status $status after Escape and y"
cmp -s "$defaults/fnt8x8.fnt" "$folder/fnt8x8.fnt" ||
  fail "Escape and y did not save the unsaved change: the launcher did not start the extended mode"
ok "the launcher starts the extended mode: Escape asks about the unsaved change, y saves it and leaves with status 0"

# ---- Installed for real, on a throw-away machine (CI, as root) ----

if [[ ${CI:-} == true && $(id -u) == 0 ]]; then
  if dpkg-query -W -f='${Status}' glyph13 2>/dev/null | grep -q 'install ok installed'; then
    fail "glyph13 is already installed on this machine; the install check would replace it"
  fi
  apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@" >"$tmp/apt.txt" 2>&1; }
  apt install "$deb" || fail "apt-get install of the package failed: $(tail -5 "$tmp/apt.txt")"
  removed=false
  remove_package() { $removed || apt purge glyph13 || echo "could not remove glyph13 again" >&2; }
  trap 'remove_package; end_processes' EXIT
  [[ $(man -w glyph13) == /usr/share/man/man6/glyph13.6.gz ]] || fail "man glyph13 does not find the page"
  [[ $(glyph13-convert --version) == "glyph13-convert $version" ]] || fail "glyph13-convert is not on the PATH"
  desktop-file-validate /usr/share/applications/$app_id.desktop || fail "the installed desktop entry is not valid"
  apt purge glyph13 || fail "apt-get purge glyph13 failed: $(tail -5 "$tmp/apt.txt")"
  removed=true
  [[ ! -e /usr/bin/glyph13 && ! -e /usr/share/glyph13 ]] || fail "removing the package left its files"
  ok "apt-get installs the package (man glyph13 finds its page) and removes it again without a trace"
fi
