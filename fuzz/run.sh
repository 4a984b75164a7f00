#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every fuzz target built in BUILD/fuzz for SECONDS seconds, all at once, each on its own copy
# of its seed corpus fuzz/corpus/TARGET (in BUILD/fuzz-corpus/TARGET, kept between runs so that
# later runs start where earlier ones stopped), and prints the executions per target. Findings go to
# BUILD/fuzz-findings/TARGET/ (emptied at the start; a finding belongs in tests/regressions/TARGET/
# once it is understood); any finding makes the exit status 1.
#
#   fuzz/run.sh BUILD SECONDS
set -u
build=$(cd "$1" && pwd)
seconds=$2
source=$(cd "$(dirname "$0")" && pwd)
# The targets write their files in a folder of their own; in memory when there is room for one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then TMPDIR=/dev/shm; else TMPDIR=${TMPDIR:-/tmp}; fi
export TMPDIR

targets=""
for program in "$build"/fuzz/*_fuzz; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  target=$(basename "$program")
  targets="$targets $target"
  rm -rf "$build/fuzz-findings/$target"
  mkdir -p "$build/fuzz-corpus/$target" "$build/fuzz-findings/$target" "$build/fuzz-logs"
  [ -d "$source/corpus/$target" ] && cp -n "$source/corpus/$target"/* "$build/fuzz-corpus/$target/"
  dict="$source/${target%_fuzz}.dict"
  [ -f "$dict" ] && dict_flag="-dict=$dict" || dict_flag=""
  echo "fuzz: $target for $seconds s"
  ("$program" -max_total_time="$seconds" -print_final_stats=1 -malloc_limit_mb=256 \
     -artifact_prefix="$build/fuzz-findings/$target/" $dict_flag "$build/fuzz-corpus/$target" \
     > "$build/fuzz-logs/$target.log" 2>&1
   echo $? > "$build/fuzz-logs/$target.status") &
done
[ -n "$targets" ] || { echo "fuzz: no fuzz targets in $build/fuzz" >&2; exit 1; }
wait
failed=0
echo "fuzz: executions per target"
for target in $targets; do
  log="$build/fuzz-logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  findings=$(ls "$build/fuzz-findings/$target" | wc -l)
  status=$(cat "$build/fuzz-logs/$target.status")
  if [ "$status" != 0 ] || [ -z "$runs" ] || [ "$findings" -ne 0 ]; then
    failed=1
    printf '  %-28s FAILED (status %s), %s finding(s) in %s, log %s\n' "$target" "$status" "$findings" "$build/fuzz-findings/$target" "$log"
  else
    printf '  %-28s %12s executions, no findings\n' "$target" "$runs"
  fi
done
exit $failed
