#!/usr/bin/env bash
# Whole-process time of "KelCli --version": start-up (log file, banner),
# threads, one command, shut-down. Prints the mean and the best of N runs in
# milliseconds, for standard input closed and for standard input left open.
#   benchmarks/startup.sh [path/to/KelCli] [runs]
set -euo pipefail
binary=${1:-$(dirname "$0")/../build/bin/KelCli}
runs=${2:-50}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export KEL_PROGRAM_DATA=$data

measure() {
  local mode=$1 total=0 best=999999 start end ms
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    if [[ $mode == closed ]]; then
      "$binary" --version </dev/null >/dev/null
    else
      # An open pipe whose writer outlives the program.
      { "$binary" --version >/dev/null; } < <(sleep 5)
    fi
    end=$(date +%s%N)
    ms=$(((end - start) / 1000))
    total=$((total + ms))
    ((ms < best)) && best=$ms
  done
  printf 'KelCli --version, stdin %-6s: mean %d.%03d ms, best %d.%03d ms over %d runs\n' \
    "$mode" $((total / runs / 1000)) $((total / runs % 1000)) $((best / 1000)) $((best % 1000)) "$runs"
}

measure closed
measure open
