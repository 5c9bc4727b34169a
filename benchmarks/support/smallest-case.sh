#!/usr/bin/env bash
# Runs one benchmark on its smallest case, as the test suite does with every
# benchmark so that none stops working unseen (the suite's tests labelled
# "benchmark"):
#
#   smallest-case.sh <program or script> [<argument>...]
#
# KEL_BENCH_SMALLEST=1 makes the benchmark run each of its cases once on its
# smallest input, check that it did its work and hold no time or memory
# against its limits. The run fails when the benchmark fails, when it leaves
# a file in its temporary folder (a folder of its own here, removed
# afterwards), or when a process it started outlives it: each such process
# (known by a mark in its environment, which every process it starts
# inherits) is named and ended. The program's private temporary folder
# there ("kel-<uid>", which every run of the user shares and none removes)
# may stay, empty.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: smallest-case.sh <program or script> [<argument>...]" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kel-smallest-case-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
mark=KEL_BENCH_SMALLEST_RUN=$$-$RANDOM$RANDOM

status=0
KEL_BENCH_SMALLEST=1 TMPDIR=$work/tmp env "$mark" "$@" </dev/null || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAILED: $* ended with exit code $status" >&2
fi

# The processes that carry the mark (their environment is readable to their
# owner only, which the benchmark's are).
left=()
while IFS= read -r environ; do
  pid=${environ#/proc/}
  left+=("${pid%/environ}")
done < <(grep -lzxF -- "$mark" /proc/[0-9]*/environ 2>/dev/null || true)
if [ ${#left[@]} -gt 0 ]; then
  for pid in "${left[@]}"; do
    echo "FAILED: left running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
  done
  kill -KILL "${left[@]}" 2>/dev/null || true
  status=1
fi

rmdir "$work/tmp/kel-$(id -u)" 2>/dev/null || true
if [ -n "$(find "$work/tmp" -mindepth 1 -maxdepth 1)" ]; then
  echo "FAILED: left in its temporary folder:" >&2
  find "$work/tmp" -mindepth 1 -maxdepth 2 >&2
  status=1
fi
exit "$status"
