#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the size caps: a sparse 2 GB .bdf, .psf and .fnt (and a 2 GB .pal), each opened by name
# by the editor's extended mode and converted by glyph13-convert, must be refused at once with
# little memory. Prints, for each, the message, the time taken and the peak memory (from
# /usr/bin/time -v), and fails when a refusal takes 1 s or more or 100 MB or more.
#
# Usage: measure_caps.sh [BUILD_DIR]   (default: the build folder next to this script's folder)
set -euo pipefail

build=$(realpath "${1:-$(dirname "$0")/../build}")
convert=$build/tools/convert/glyph13-convert
editor=$build/glyph13
for file in "$convert" "$editor" /usr/bin/time; do
  [[ -e $file ]] || { echo "missing $file (build first)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$build/defaults/fnt8x8.fnt" "$build/defaults/mode13h.pal" . 2>/dev/null || true
status=0
# One refusal: the command's first line of output, its time and its peak memory.
measure() {
  local what=$1
  shift
  /usr/bin/time -v -o time.txt "$@" > out.txt 2>&1 || true
  local seconds kilobytes
  seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s}' time.txt)
  kilobytes=$(awk -F': ' '/Maximum resident set size/ {print $2}' time.txt)
  printf '%-28s %6.2f s %7d KB  %s\n' "$what" "$seconds" "$kilobytes" "$(head -1 out.txt)"
  if awk -v s="$seconds" -v k="$kilobytes" 'BEGIN {exit !(s >= 1 || k >= 100000)}'; then status=1; fi
}
for name in huge.bdf huge.psf huge.fnt; do
  truncate -s 2G "$name"
  measure "glyph13 --extended $name" "$editor" --extended "$name"
  measure "glyph13-convert $name" "$convert" "$name" out.psf
  rm -f "$name"
done
truncate -s 2G huge.pal
measure "glyph13 --extended F huge.pal" "$editor" --extended fnt8x8.fnt huge.pal
rm -f huge.pal
exit $status
