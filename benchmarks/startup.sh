#!/usr/bin/env bash
# Whole-process time of "KelCli --version" (start-up: libraries, log file and
# banner, threads, one command, shut-down) against unixODBC's "iusql --version"
# as the yardstick of a small ODBC command-line program. The two run in turns,
# one of each per round, so a machine busy with other work slows both alike.
# Prints the mean and the best of N runs of each in milliseconds, for standard
# input closed and for standard input left open, and the ratio of the means;
# the start-up budget is at most 2 times the yardstick.
#   benchmarks/startup.sh [path/to/KelCli] [runs]
set -euo pipefail
binary=${1:-$(dirname "$0")/../build/bin/KelCli}
runs=${2:-100}
budget=2
reference=$(command -v iusql) || {
  echo "iusql (unixODBC) is not installed: nothing to compare with" >&2
  exit 1
}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export KEL_PROGRAM_DATA=$data

# Runs one command with the given standard input; prints its wall time in
# microseconds. The clock is the shell's own: starting a "date" process for
# each reading would add its cost to every run of both programs.
timed() {
  local mode=$1 start end
  shift
  start=${EPOCHREALTIME//[!0-9]/}
  if [[ $mode == closed ]]; then
    "$@" </dev/null >/dev/null
  else
    # An open pipe whose writer outlives the program.
    { "$@" >/dev/null; } < <(sleep 5)
  fi
  end=${EPOCHREALTIME//[!0-9]/}
  echo $((end - start))
}

milliseconds() {
  printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000))
}

measure() {
  local mode=$1 i us ours=0 theirs=0 oursBest=999999999 theirsBest=999999999
  # One round of each first, unmeasured: the page cache and the dynamic
  # loader's cache are warm for both before timing starts.
  timed "$mode" "$binary" --version >/dev/null
  timed "$mode" "$reference" --version >/dev/null
  for ((i = 0; i < runs; i++)); do
    us=$(timed "$mode" "$binary" --version)
    ours=$((ours + us))
    ((us < oursBest)) && oursBest=$us
    us=$(timed "$mode" "$reference" --version)
    theirs=$((theirs + us))
    ((us < theirsBest)) && theirsBest=$us
  done
  printf 'stdin %-6s  KelCli --version: mean %s ms, best %s ms  |  iusql --version: mean %s ms, best %s ms  (%d runs each)\n' \
    "$mode" "$(milliseconds $((ours / runs)))" "$(milliseconds "$oursBest")" \
    "$(milliseconds $((theirs / runs)))" "$(milliseconds "$theirsBest")" "$runs"
  # Ratio of the means in hundredths, rounded.
  local ratio=$(((ours * 100 + theirs / 2) / theirs))
  printf 'stdin %-6s  ratio KelCli/iusql: %d.%02d (budget %d.00): %s\n' "$mode" $((ratio / 100)) $((ratio % 100)) \
    "$budget" "$( ((ratio <= budget * 100)) && echo within || echo OVER)"
}

measure closed
measure open
