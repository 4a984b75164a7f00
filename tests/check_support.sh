# SPDX-License-Identifier: MIT
# Shared by the package test and the installed programs' test (sourced): their messages, and a
# diff of two files by bits.

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

# Prints "OFFSET:BITS" (from 0, the changed bits as a number) for each byte where two files differ.
changed_bits() {
  { cmp -l "$1" "$2" || true; } | while read -r position old new; do
    echo "$((position - 1)):$((8#$old ^ 8#$new))"
  done
}
