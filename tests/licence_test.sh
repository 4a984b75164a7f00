#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every tracked source, header, script and CMake file says its licence in an
# SPDX-License-Identifier: MIT line, and licensecheck finds the MIT licence in each; the LICENSE
# file is the MIT licence.
#
# Usage: licence_test.sh   (in a git checkout)
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "FAIL: $*" >&2; exit 1; }

# Sources and headers, scripts (by their name or their #! line) and CMake files; the fuzzers'
# inputs are data.
files=()
while IFS= read -r -d '' file; do
  case $file in
    fuzz/corpus/* | tests/regressions/*) ;;
    *.c | *.cpp | *.h | *.hpp | *.js | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt | Makefile | debian/rules)
      files+=("$file") ;;
    *) [[ $(head -c 2 "$file" | tr -d '\0') == '#!' ]] && files+=("$file") ;;
  esac
done < <(git ls-files -z)
unlabelled=()
for file in "${files[@]}"; do
  grep -q 'SPDX-License-Identifier: MIT' "$file" || unlabelled+=("$file")
done
((${#unlabelled[@]} == 0)) || fail "${#unlabelled[@]} files have no SPDX-License-Identifier: MIT line: ${unlabelled[*]}"
echo "ok: the ${#files[@]} sources, headers, scripts and CMake files each say SPDX-License-Identifier: MIT"

unknown=$(licensecheck --machine --check '.*' "${files[@]}" LICENSE | awk -F '\t' '$2 !~ /^MIT License$/')
[[ -z $unknown ]] || fail "licensecheck finds no MIT licence in: $unknown"
echo "ok: licensecheck finds the MIT licence in each of them and in LICENSE"
