#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SIGKILL trials of the save by name: for a PSF2 of 512 glyphs with a Unicode table, a packed PSF
# and a BDF, in a folder on the disk and in a small tmpfs, TRIALS times each: save_loop saves the
# font over and over and is killed at a random moment; the file must then be the font as it was or
# with its one pixel flipped (never torn), and the next start of the editor (glyph13 --extended on
# the file, with SDL's dummy video driver) must take away any temporary file the kill left. Prints
# the figures of each case; fails when a file was torn or a temporary file outlived a start.
#
# Usage: kill_trials.sh [TRIALS] [BUILD_DIR]   (200 trials; the build folder next to this script's)
set -euo pipefail

trials=${1:-200}
build=$(realpath "${2:-$(dirname "$0")/../build}")
convert=$build/tools/convert/glyph13-convert
editor=$build/glyph13
saver=$build/save_loop
for file in "$convert" "$editor" "$saver"; do
  [[ -e $file ]] || { echo "missing $file (build with -DGLYPH13_BENCH=ON first)" >&2; exit 2; }
done
disk=$(mktemp -d "${TMPDIR:-/var/tmp}/glyph13-kill-XXXXXX")
small=$(mktemp -d /tmp/glyph13-kill-tmpfs-XXXXXX)
mounted=0
if [[ $(id -u) == 0 ]] && mount -t tmpfs -o size=4m tmpfs "$small" 2>/dev/null; then mounted=1; else small=/dev/shm/glyph13-kill-$$; mkdir -p "$small"; fi
cleanup() {
  [[ $mounted == 1 ]] && umount "$small"
  rm -rf "$disk" "$small"
}
trap cleanup EXIT

# The three fonts: a PSF2 of 512 glyphs with a UTF-8 table (glyph k is U+0400 + k), that packed,
# and the default font as a BDF.
make_fonts() {
  local folder=$1
  python3 - "$folder/p512.psf" <<'PSF'
import struct, sys
b = bytes([0x72, 0xB5, 0x4A, 0x86]) + b"".join(struct.pack("<I", v) for v in (0, 32, 1, 512, 8, 8, 8))
b += bytes((k * 7 + r * 31 + (k >> 8)) & 255 for k in range(512) for r in range(8))
b += b"".join(chr(0x400 + k).encode() + b"\xff" for k in range(512))
open(sys.argv[1], "wb").write(b)
PSF
  gzip -9 -n -c "$folder/p512.psf" > "$folder/packed.psf.gz"
  "$convert" "$build/defaults/fnt8x8.fnt" "$folder/font.bdf" 2>/dev/null
}

temporaries() { find "$1" -maxdepth 1 -name '.glyph13-*' | wc -l; }

# TRIALS kills of save_loop on one font; prints the figures.
run_case() {
  local folder=$1 name=$2 file=$1/$2
  cp "$file" "$folder/old"
  "$saver" "$file" 1 && cp "$file" "$folder/new" && cp "$folder/old" "$file"
  local torn=0 left=0 outlived=0
  for ((i = 0; i < trials; ++i)); do
    "$saver" "$file" &
    local pid=$!
    sleep "0.0$((RANDOM % 3))$((RANDOM % 10))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    if ! cmp -s "$file" "$folder/old" && ! cmp -s "$file" "$folder/new"; then torn=$((torn + 1)); fi
    local before
    before=$(temporaries "$folder")
    left=$((left + before))
    if ((before > 0)); then
      (cd "$folder" && SDL_VIDEODRIVER=dummy timeout -s KILL 0.5 "$editor" --extended "$name" > /dev/null 2>&1) 2> /dev/null || true
      outlived=$((outlived + $(temporaries "$folder")))
    fi
    cp "$folder/old" "$file"
  done
  printf '%-8s %-14s %d trials: %d torn, %d temporary files left by a kill, %d after the next start\n' \
    "$3" "$name" "$trials" "$torn" "$left" "$outlived"
  [[ $torn == 0 && $outlived == 0 ]]
}

status=0
for place in disk small; do
  folder=${!place}
  make_fonts "$folder"
  kind=$([[ $place == disk ]] && df -T "$folder" | awk 'NR == 2 {print $2}' || echo tmpfs)
  for name in p512.psf packed.psf.gz font.bdf; do run_case "$folder" "$name" "$kind" || status=1; done
done
exit $status
