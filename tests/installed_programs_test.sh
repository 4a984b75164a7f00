#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the installed programs under ROOT (/ for the installed packages, as debian/tests/control
# runs it; the packages unpacked into a folder, as package_test.sh runs it), with no build tree:
# the man pages (their NAME lines with "8x8" for apropos, rendered at 60 and 80 columns with no
# warning, no word broken at a line's end, no line past 80 columns), --help and --version of the
# three programs, a conversion to PSF and back, a glyph13-replay script, and the menu entry's
# launcher, which seeds the user's folder from the default files and keeps what is there.
#
# Usage: installed_programs_test.sh ROOT VERSION
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 ROOT VERSION" >&2
  exit 2
fi
root=${1%/}
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
timeout_s=10

# fail, ok and changed_bits.
# shellcheck source=tests/check_support.sh
source "$(dirname "$0")/check_support.sh"

programs=(glyph13 glyph13-convert glyph13-replay)
man_dir=$root/usr/share/man/man1
defaults=$root/usr/share/glyph13/defaults

# ---- The man pages ----

for program in "${programs[@]}"; do
  page=$man_dir/$program.1.gz
  [[ -f $page ]] || fail "$program has no page in section 1: no $page"
  # What whatis and apropos read: the NAME line, with the plain 8x8 that apropos 8x8 finds.
  [[ $(lexgrog "$page") == *"\"$program - "*8x8* ]] || fail "the NAME line of $program has no 8x8: $(lexgrog "$page")"
  for width in 60 80; do
    LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings -l "$page" >"$tmp/page.txt" 2>"$tmp/warnings.txt" ||
      fail "man cannot show $program at $width columns"
    [[ ! -s $tmp/warnings.txt ]] || fail "man warns about $program at $width columns: $(cat "$tmp/warnings.txt")"
    grep -q '^EXAMPLES' "$tmp/page.txt" || fail "$program's page has no EXAMPLES section"
    # groff breaks a word with U+2010 HYPHEN, never typed in the pages.
    ! grep -n '‐$' "$tmp/page.txt" >"$tmp/broken.txt" ||
      fail "$program's page breaks words at $width columns: $(cat "$tmp/broken.txt")"
  done
  # At 80 columns every line fits, examples too.
  wide=$(LC_ALL=C.UTF-8 bash -c 'while IFS= read -r line; do ((${#line} <= 80)) || echo "$line"; done' <"$tmp/page.txt")
  [[ -z $wide ]] || fail "$program's page has lines past 80 columns: $wide"
done
ok "the three man pages are in section 1, name 8x8 for apropos, and show at 60 and 80 columns without a warning, a broken word or a line past 80 columns"

# ---- --help and --version ----

for program in "${programs[@]}"; do
  shown=$(env -u DISPLAY "$root/usr/bin/$program" --version) || fail "$program --version failed"
  [[ $shown == "$program $version" ]] || fail "$program --version says '$shown', not $program $version"
  env -u DISPLAY "$root/usr/bin/$program" --help >"$tmp/help.txt" || fail "$program --help failed"
  grep -q "^usage: $program" "$tmp/help.txt" || fail "$program --help shows no usage line: $(head -3 "$tmp/help.txt")"
done
ok "glyph13, glyph13-convert and glyph13-replay answer --help and --version ($version) with status 0"

# ---- glyph13-convert and glyph13-replay ----

convert=$root/usr/bin/glyph13-convert
"$convert" "$defaults/fnt8x8.fnt" "$tmp/default.psf.gz" || fail "glyph13-convert cannot write a PSF"
"$convert" "$tmp/default.psf.gz" "$tmp/back.fnt" || fail "glyph13-convert cannot read its PSF back"
cmp -s "$defaults/fnt8x8.fnt" "$tmp/back.fnt" || fail "the default font does not come back from PSF byte for byte"
ok "glyph13-convert carries the default font to a gzipped PSF and back unchanged"

mkdir "$tmp/replay"
cp "$defaults/fnt8x8.fnt" "$defaults/mode13h.pal" "$tmp/replay/"
printf '%s\n' 'key 46' 'key 0 77' 'key 32' 'key 115' 'passes 1' 'dump toggled' >"$tmp/replay/toggle.txt"
(cd "$tmp/replay" && "$root/usr/bin/glyph13-replay" toggle.txt --out dumps >/dev/null) ||
  fail "glyph13-replay failed on its script"
# Character 1, row 0, column 1: byte 8 (the 9th, as cmp counts), bit 1.
[[ $(changed_bits "$defaults/fnt8x8.fnt" "$tmp/replay/fnt8x8.fnt") == "8:2" ]] ||
  fail "the replay's save changed $(changed_bits "$defaults/fnt8x8.fnt" "$tmp/replay/fnt8x8.fnt"), not bit 1 of byte 8 alone"
[[ -s $tmp/replay/dumps/toggled.png && -s $tmp/replay/dumps/toggled.raw ]] || fail "the replay wrote no dump"
ok "glyph13-replay runs a script: a toggled pixel is saved and the picture dumped"

# ---- The launcher ----

desktop=$root/usr/share/applications/org.glyph13.Glyph13.desktop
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
