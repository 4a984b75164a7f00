#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install lays the files out in the folders a Linux desktop looks in
# (tests/installed_files.txt), as a user does into their home folder: with the prefix ~/.local,
# twice. The desktop entry's Exec is the launcher of this install, which seeds
# ~/.local/share/glyph13 from the installed default files, and the install again keeps what the
# user saved there.
#
# Usage: install_test.sh BUILD_DIR
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

home=$tmp/home
prefix=$home/.local
folder=$home/.local/share/glyph13
install() { cmake --install "$1" --prefix "$prefix" >/dev/null || fail "cmake --install --prefix $prefix failed"; }
# The menu entry as a desktop starts it: its Exec, for a user with HOME and no XDG_DATA_HOME.
# Without a display the editor ends at once, after the launcher has made and seeded the folder.
start_from_menu() {
  local exec
  exec=$(sed -n 's/^Exec=//p' "$prefix/share/applications/org.glyph13.Glyph13.desktop")
  [[ $exec == "$prefix/libexec/glyph13/glyph13-launch" ]] || fail "the desktop entry's Exec is $exec, not this install's launcher"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$home" SDL_VIDEODRIVER=x11 \
    timeout 10 "$exec" >/dev/null 2>&1 || true
}

install "$1"
expected=$(sed -e '/^#/d' -e 's/^[^ ]* //' "$(dirname "$0")/installed_files.txt" | sort)
laid=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[[ $laid == "$expected" ]] || fail "the installed files differ from the list: $(diff <(echo "$expected") <(echo "$laid"))"
echo "ok: cmake --install --prefix ~/.local lays out the $(wc -l <<<"$laid") files of the list"

start_from_menu
for name in fnt8x8.fnt mode13h.pal; do
  cmp -s "$prefix/share/glyph13/defaults/$name" "$folder/$name" || fail "the menu entry's launcher did not seed $name"
done
echo "ok: the desktop entry's Exec is this install's launcher, which seeds ~/.local/share/glyph13 from the installed defaults"

echo "the user's saved font" >"$folder/fnt8x8.fnt"
install "$1"
start_from_menu
[[ $(cat "$folder/fnt8x8.fnt") == "the user's saved font" ]] || fail "installing again replaced the user's saved font"
echo "ok: installing again and starting from the menu keep the font the user saved"
