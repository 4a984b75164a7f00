#!/usr/bin/env bash
# cmake --install into a staging folder lays the files out in the folders a Linux desktop looks in
# (tests/installed_files.txt), and the staged launcher seeds a user's folder from
# the staged default files.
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

stage=$tmp/stage
cmake --install "$1" --prefix "$stage" >/dev/null || fail "cmake --install into $stage failed"
expected=$(sed '/^#/d' "$(dirname "$0")/installed_files.txt" | sort)
laid=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
[[ $laid == "$expected" ]] || fail "the staged files differ from the list: $(diff <(echo "$expected") <(echo "$laid"))"
echo "ok: cmake --install --prefix lays out the $(wc -l <<<"$laid") files of the list"

# Without a display the editor ends at once, after the launcher has made and seeded the folder.
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$tmp/data" SDL_VIDEODRIVER=x11 \
  timeout 10 "$stage/libexec/glyph13/glyph13-launch" >/dev/null 2>&1 || true
for name in fnt8x8.fnt mode13h.pal; do
  cmp -s "$stage/share/glyph13/$name" "$tmp/data/glyph13/$name" || fail "the staged launcher did not seed $name"
done
echo "ok: the staged launcher seeds \$XDG_DATA_HOME/glyph13 from the staged default files"
