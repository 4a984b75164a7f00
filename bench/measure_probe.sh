#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures glyph13-convert --probe on a 10 MiB blob: random bytes with a Debian console font at an
# odd offset in the middle, as a dump of a whole ROM or disk image holds one. Prints the probe's
# best line and the time it took.
#
# Usage: measure_probe.sh [BUILD_DIR]   (default: the build folder next to this script's folder)
set -euo pipefail

build=$(realpath "${1:-$(dirname "$0")/../build}")
convert=$build/tools/convert/glyph13-convert
font=/usr/share/consolefonts/Lat15-VGA8.psf.gz
for file in "$convert" "$font"; do
  [[ -e $file ]] || { echo "missing $file (build first; console-setup-linux has the font)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$convert" "$font" "$work/font.f08" 2>/dev/null
head -c 5000001 /dev/urandom > "$work/blob.bin"
cat "$work/font.f08" >> "$work/blob.bin"
head -c $((10 * 1024 * 1024 - 5000001 - 2048)) /dev/urandom >> "$work/blob.bin"
start=$(date +%s.%N)
"$convert" --probe "$work/blob.bin" | tail -n 1
end=$(date +%s.%N)
echo "probe of $(stat -c %s "$work/blob.bin") bytes: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s"
