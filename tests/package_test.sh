#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Debian packages as a user gets them: what each holds (tests/installed_files.txt),
# what each depends on (the tools package on neither SDL nor X11), lintian, the desktop entry, the
# AppStream metainfo, the icons and the hardening of the programs; then, from the packages
# unpacked into a temporary root, the checks of installed_programs_test.sh (man pages, the
# programs, the launcher) and the editor started through the menu entry's launcher on a virtual X
# display with a fresh XDG_DATA_HOME (it seeds the user's folder, draws the screen, and a save
# lands in that folder). On CI, as root, the packages are also installed and purged for real.
#
# Usage: package_test.sh GLYPH13_DEB GLYPH13_TOOLS_DEB
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 GLYPH13_DEB GLYPH13_TOOLS_DEB" >&2
  exit 2
fi
debs=("$(realpath "$1")" "$(realpath "$2")")
here=$(dirname "$0")
timeout_s=10

# poll, a virtual display of our own, and end_processes.
# shellcheck source=tests/virtual_display.sh
source "$here/virtual_display.sh"
poll_seconds=$timeout_s

tmp=$(mktemp -d)
pids=()
trap end_processes EXIT
trap 'exit 1' INT TERM

# fail, ok and changed_bits.
# shellcheck source=tests/check_support.sh
source "$(dirname "$0")/check_support.sh"

version=$(dpkg-deb -f "${debs[0]}" Version)
root=$tmp/root
for deb in "${debs[@]}"; do
  package=$(dpkg-deb -f "$deb" Package)
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "$package is not at version $version"
  dpkg-deb -x "$deb" "$root"
  dpkg-deb -x "$deb" "$tmp/$package"
done
[[ $(dpkg-deb -f "${debs[0]}" Package) == glyph13 && $(dpkg-deb -f "${debs[1]}" Package) == glyph13-tools ]] ||
  fail "the packages given are not glyph13 and glyph13-tools"
ok "glyph13 and glyph13-tools (version $version) unpack into a temporary root"

# ---- What the package holds ----

app_id=org.glyph13.Glyph13
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
defaults=$root/usr/share/glyph13/defaults
# Each package holds the install's files that the list gives it, under /usr (Debian compresses
# the man pages), Debian's own, and nothing else.
for package in glyph13 glyph13-tools; do
  expected=$({
    sed -n "s|^$package |usr/|p" "$here/installed_files.txt" | sed 's|^usr/share/man/.*|&.gz|'
    printf "usr/share/doc/$package/%s\n" changelog.gz copyright
    if [[ $package == glyph13 ]]; then
      echo usr/share/doc/glyph13/README.md.gz
      (cd "$here/.." && find docs -type f) | sed 's|^|usr/share/doc/glyph13/|'
    fi
  } | sort)
  # Debian compresses the larger documents only: docs/ is compared by the names before packing.
  held=$(cd "$tmp/$package" && find . -type f | sed -e 's|^\./||' -e 's|^\(usr/share/doc/glyph13/docs/.*\)\.gz$|\1|' | sort)
  [[ $held == "$expected" ]] ||
    fail "$package's files differ from the list: $(diff <(echo "$expected") <(echo "$held"))"
done
ok "each package holds the files tests/installed_files.txt gives it: glyph13 the editor, the launcher, the default files, the desktop's files; glyph13-tools the converter and the replay runner"

depends_of() { dpkg-deb -f "$1" Depends; }
for lib in libc6 libsdl2-2.0-0 libx11-6 libpng16-16 "glyph13-tools (= $version)"; do
  [[ ", $(depends_of "${debs[0]}")," == *", $lib"[\ ,]* ]] || fail "glyph13's Depends names no $lib: $(depends_of "${debs[0]}")"
done
# The tools need no display: nothing they depend on, however far down, is SDL or X11.
tools_depends=$(depends_of "${debs[1]}")
needed=$(sed -e 's/([^)]*)//g' -e 's/|/,/g' -e 's/,/ /g' <<<"$tools_depends")
# shellcheck disable=SC2086
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances $needed 2>/dev/null | sed -n 's/^ *\(Pre\)\?Depends: //p' | sort -u)
[[ -n $closure ]] || fail "apt-cache does not know what glyph13-tools depends on: $tools_depends"
! grep -E '^(libsdl|libx11|libxcb|libwayland)' <<<"$closure" >"$tmp/display_libs.txt" ||
  fail "glyph13-tools comes to depend on display libraries: $(tr '\n' ' ' <"$tmp/display_libs.txt")"
ok "Depends, worked out from the programs' libraries: glyph13 $(depends_of "${debs[0]}"); glyph13-tools $tools_depends, and nothing it needs is SDL or X11"

# ---- The checkers ----

lintian --fail-on error,warning "${debs[@]}" >"$tmp/lintian.txt" 2>&1 ||
  fail "lintian reports errors or warnings: $(grep -v 'root privileges' "$tmp/lintian.txt")"
ok "lintian reports no error and no warning"

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
ok "desktop-file-validate accepts the desktop entry"

appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.txt" 2>&1 ||
  fail "appstreamcli rejects the metainfo: $(cat "$tmp/appstream.txt")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's newest release is not $version"
ok "appstreamcli validate --no-net accepts the metainfo, whose release is $version"

for size in 48 64 128 256; do
  shown=$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/glyph13.png")
  [[ $shown == "${size}x$size" ]] || fail "the ${size}x$size icon is $shown"
done
# The SVG draws one square per set pixel of the letter G (code 71) of the default font, and the tile.
ink=$(od -An -tu1 -j $((8 * 71)) -N 8 "$defaults/fnt8x8.fnt" |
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

# ---- The programs, the man pages and the launcher, from the unpacked root ----

"$here/installed_programs_test.sh" "$root" "$version" || fail "the programs unpacked from the packages fail their checks"

launcher=$root$(sed -n 's/^Exec=//p' "$desktop")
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
  for package in glyph13 glyph13-tools; do
    if dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -q 'install ok installed'; then
      fail "$package is already installed on this machine; the install check would replace it"
    fi
  done
  apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@" >"$tmp/apt.txt" 2>&1; }
  apt install "${debs[@]}" || fail "apt-get install of the packages failed: $(tail -5 "$tmp/apt.txt")"
  removed=false
  remove_packages() { $removed || apt purge glyph13 glyph13-tools || echo "could not remove the packages again" >&2; }
  trap 'remove_packages; end_processes' EXIT
  [[ $(man -w glyph13) == /usr/share/man/man1/glyph13.1.gz ]] || fail "man glyph13 does not find its page in section 1"
  for program in glyph13 glyph13-convert glyph13-replay; do
    apropos 8x8 | grep -q "^$program (1)" || fail "apropos 8x8 does not list $program: $(apropos 8x8)"
  done
  [[ $(glyph13-convert --version) == "glyph13-convert $version" ]] || fail "glyph13-convert is not on the PATH"
  desktop-file-validate /usr/share/applications/$app_id.desktop || fail "the installed desktop entry is not valid"
  apt purge glyph13 || fail "apt-get purge glyph13 failed: $(tail -5 "$tmp/apt.txt")"
  [[ ! -e /usr/bin/glyph13 && -x /usr/bin/glyph13-replay ]] || fail "purging glyph13 did not leave glyph13-tools alone"
  apt purge glyph13-tools || fail "apt-get purge glyph13-tools failed: $(tail -5 "$tmp/apt.txt")"
  removed=true
  [[ ! -e /usr/bin/glyph13-convert && ! -e /usr/share/glyph13 ]] || fail "removing the packages left their files"
  ok "apt-get installs the packages (man glyph13 finds its page in section 1, apropos 8x8 lists the programs) and removes them again without a trace"
fi
