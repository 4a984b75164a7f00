#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The source folders are floors, each built on the ones below only: the library (lib/) on nothing of
# ours, the editor (src/) on the library, the programs (tools/, bench/, fuzz/, web/) on both. Every
# quoted include of a floor must name a header of that floor or of one below it.
#
# Usage: floors_test.sh SOURCE_DIR
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 SOURCE_DIR" >&2
  exit 2
fi
cd "$1"
bad=0

# check FLOOR INCLUDE_ROOT...: each quoted include of a file below FLOOR is found beside the file or
# below one of the roots.
check() {
  local floor=$1; shift
  while IFS=: read -r file line include; do
    local name=${include#*\"}; name=${name%%\"*}
    local found=
    for root in "$(dirname "$file")" "$@"; do
      # a path that climbs out of its folder is never on the floor
      [[ $name != *..* && -f $root/$name ]] && found=$root
    done
    if [[ -z $found ]]; then
      echo "FAIL: $file:$line includes \"$name\", which is not on its floor or one below it" >&2
      bad=1
    fi
  done < <(grep -rn --include='*.cpp' --include='*.h' '^#include "' "$floor")
}

check lib lib
check src src lib
[[ $bad == 0 ]] || exit 1
echo "ok: lib/ includes only lib/, src/ only src/ and lib/"
