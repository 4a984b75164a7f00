#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs two builds of glyph13-replay on the same scripts, each in a fresh folder holding the default
# font and palette, and compares what they leave: standard output and error, the exit status, the
# font and palette files and every dump. A change that should leave the editor as it was must
# report no difference.
#
# Usage: compare_replays.sh OLD_REPLAY NEW_REPLAY DEFAULTS_DIR [--extended] SCRIPT...
set -uo pipefail

if [[ $# -lt 4 ]]; then
  echo "usage: $0 OLD_REPLAY NEW_REPLAY DEFAULTS_DIR [--extended] SCRIPT..." >&2
  exit 2
fi
old=$(realpath "$1") new=$(realpath "$2") defaults=$(realpath "$3"); shift 3
mode=()
if [[ $1 == --extended ]]; then mode=(--extended); shift; fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run REPLAY SCRIPT FOLDER: the script's run, all it leaves in FOLDER.
run() {
  mkdir -p "$3/out"
  cp "$defaults/fnt8x8.fnt" "$defaults/mode13h.pal" "$3/"
  local script; script=$(realpath "$2")
  (cd "$3" && timeout 60 "$1" "${mode[@]}" "$script" --out out >stdout 2>stderr; echo $? >status)
}

differ=0 count=0
for script in "$@"; do
  rm -rf "$tmp/old" "$tmp/new"
  run "$old" "$script" "$tmp/old"
  run "$new" "$script" "$tmp/new"
  count=$((count + 1))
  if ! diff -r "$tmp/old" "$tmp/new" >/dev/null; then
    echo "differs: $script" >&2
    differ=$((differ + 1))
  fi
done
echo "$count scripts, $differ with a difference"
[[ $differ == 0 ]]
