#!/usr/bin/env bash
# Whole-process time of "KelCli --version" (start-up: libraries, log file and
# banner, threads, one command, shut-down) against unixODBC's "iusql --version"
# as the yardstick of a small ODBC command-line program. The two run in turns,
# one of each per round, so a machine busy with other work slows both alike.
# Prints the median and the best of N runs of each in milliseconds, for
# standard input closed and for standard input left open, and the ratio of the
# medians (a few runs slowed by other work on the machine move a mean, not a
# median), with the machine's load average beside it; the start-up budget is
# at most 1.5 times the yardstick with standard input closed and open alike,
# and the script exits with 1 when either is over it.
#   benchmarks/startup.sh [path/to/KelCli] [runs]
# Smallest case (KEL_BENCH_SMALLEST=1): 1 run of each, no ratio held against
# its budget; the program must still show its version.
set -euo pipefail
binary=${1:-$(dirname "$0")/../build/bin/KelCli}
smallest=0
[ -z "${KEL_BENCH_SMALLEST:-}" ] || smallest=1
if ((smallest)); then
  runs=${2:-1}
else
  runs=${2:-100}
fi
over=0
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
    # An open pipe whose writer outlives the program, and then ends.
    { "$@" >/dev/null; } < <(exec sleep 5)
    kill "$!" 2>/dev/null || true
  fi
  end=${EPOCHREALTIME//[!0-9]/}
  echo $((end - start))
}

milliseconds() {
  printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
best() { printf '%s\n' "$@" | sort -n | head -n 1; }

# measure <mode> <budget in hundredths>
measure() {
  local mode=$1 budget=$2 i ours=() theirs=()
  # One round of each first, unmeasured: the page cache and the dynamic
  # loader's cache are warm for both before timing starts. The program must
  # do its work, or its time means nothing.
  [[ $("$binary" --version </dev/null) == *"Showing the version succeeded"* ]] || {
    echo "$binary --version did not show the version" >&2
    exit 1
  }
  timed "$mode" "$binary" --version >/dev/null
  timed "$mode" "$reference" --version >/dev/null
  for ((i = 0; i < runs; i++)); do
    ours+=("$(timed "$mode" "$binary" --version)")
    theirs+=("$(timed "$mode" "$reference" --version)")
  done
  local oursMedian theirsMedian
  oursMedian=$(median "${ours[@]}") theirsMedian=$(median "${theirs[@]}")
  printf 'stdin %-6s  KelCli --version: median %s ms, best %s ms  |  iusql --version: median %s ms, best %s ms  (%d runs each)\n' \
    "$mode" "$(milliseconds "$oursMedian")" "$(milliseconds "$(best "${ours[@]}")")" \
    "$(milliseconds "$theirsMedian")" "$(milliseconds "$(best "${theirs[@]}")")" "$runs"
  # Ratio of the medians in hundredths, rounded.
  local ratio=$(((oursMedian * 100 + theirsMedian / 2) / theirsMedian))
  local load
  read -r load _ </proc/loadavg
  printf 'stdin %-6s  ratio KelCli/iusql: %d.%02d (budget %d.%02d, load average %s): %s\n' "$mode" \
    $((ratio / 100)) $((ratio % 100)) $((budget / 100)) $((budget % 100)) "$load" \
    "$( ((ratio <= budget)) && echo within || echo OVER)"
  ((smallest || ratio <= budget)) || over=1
}

measure closed 150
measure open 150
exit "$over"
