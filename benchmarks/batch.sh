#!/usr/bin/env bash
# Batch mode against single commands, on a repository database of its own
# (benchmarks/support/bench-stand.sh: on the running stand that
# KEL_STAND_FOLDER names, else on a stand of its own), all measured in one
# run:
#   - the time per line of a batch of N lines of "connection list-all"
#     against N single runs of "KelCli connection list-all" (the batch
#     starts, logs on and connects once; aim: at least 30 times faster per
#     line);
#   - the time until the first 100 lines of output of a 30,000-line batch
#     of "show-connection-info" appear (output streams while the batch runs);
#   - the largest resident set of a batch of 10,000 and of 100,000 lines of
#     "connection list-all" (memory stays flat: under 64 MB, and growing from
#     the one to the other by no more than the larger file itself, whose text
#     the batch holds while it runs, and 1 MB).
#
#   benchmarks/batch.sh [build folder] [N]
# Smallest case (KEL_BENCH_SMALLEST=1): N of 2, a batch of 200 lines of
# "show-connection-info", batches of 10 and 100 lines for the resident set;
# every line must still succeed.
# The build folder (default ./build, a RelWithDebInfo build with the tests on,
# as scripts/build.sh configures it) needs the program and the stand:
#   cmake --build build --target KelCli VqOdbcShmServer32 StandSetup KelStandOdbc KelStandRecorderOdbc
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build}")
smallest=0
[ -z "${KEL_BENCH_SMALLEST:-}" ] || smallest=1
if ((smallest)); then
  runs=${2:-2} info_lines=200 rss_counts=(10 100)
else
  runs=${2:-1000} info_lines=30000 rss_counts=(10000 100000)
fi
binary=$build/bin/KelCli
for file in "$binary" "$build/bin/VqOdbcShmServer32" "$build/bin/StandSetup" "$build/lib/libKelStandOdbc.so" \
  "$build/lib/libKelStandRecorderOdbc.so"; do
  [ -e "$file" ] || {
    echo "$file is missing: cmake --build $build --target KelCli VqOdbcShmServer32 StandSetup KelStandOdbc KelStandRecorderOdbc" >&2
    exit 1
  }
done
[ -x /usr/bin/time ] || {
  echo "/usr/bin/time (the time package) is needed for the resident set" >&2
  exit 1
}

# shellcheck source=benchmarks/support/bench-stand.sh
. "$here/benchmarks/support/bench-stand.sh"
work=$(mktemp -d)
trap 'bench_stand_end; rm -rf "$work"' EXIT
bench_stand_database "$work" "$build" || exit 1
export KEL_PROGRAM_DATA=$work/data
# Architecture 32 (the default): through the shared-memory server.
login=(--meta-dsn KelStandSqlServer --meta-user-name "$KEL_STAND_USER" --meta-password "$KEL_STAND_PASSWORD")

# A batch file of `count` copies of one command line.
batch_file() {
  local file=$1 count=$2 line=$3
  {
    printf '{"Metadata Repository": {"meta-dsn": "KelStandSqlServer", "meta-user-name": "%s", "meta-password": "%s"},\n' \
      "$KEL_STAND_USER" "$KEL_STAND_PASSWORD"
    printf '"Common Options": {"exit-on-error": false, "log-level": 3},\n"Commands": ['
    local i
    for ((i = 0; i < count; i++)); do
      ((i)) && printf ','
      printf '"%s"' "$line"
    done
    printf ']}\n'
  } >"$file"
}

now() { echo "${EPOCHREALTIME//[!0-9]/}"; }
# Microseconds as milliseconds with three decimals.
ms() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

# Both once, unmeasured: the page cache and the dynamic loader's are warm.
"$binary" connection list-all "${login[@]}" </dev/null >/dev/null
batch_file "$work/warm.json" 10 "connection list-all"
"$binary" batch execute -f "$work/warm.json" </dev/null >/dev/null

# The output must show that every run and line did the work.
start=$(now)
for ((i = 0; i < runs; i++)); do
  "$binary" connection list-all "${login[@]}" </dev/null
done >"$work/single.out"
single=$(($(now) - start))
batch_file "$work/lines.json" "$runs" "connection list-all"
start=$(now)
"$binary" batch execute -f "$work/lines.json" </dev/null >"$work/batch.out"
batched=$(($(now) - start))
for out in single batch; do
  done_count=$(grep -c "Listing all connections succeeded" "$work/$out.out" || true)
  [ "$done_count" -eq "$runs" ] || {
    echo "$out: $done_count of $runs commands succeeded" >&2
    exit 1
  }
done
ratio=$(((single * 100 + batched / 2) / batched))
printf 'connection list-all: %d single runs %s ms each, a batch of %d lines %s ms per line: %d.%02d times faster per line (aim: 30): %s\n' \
  "$runs" "$(ms $((single / runs)))" "$runs" "$(ms $((batched / runs)))" $((ratio / 100)) $((ratio % 100)) \
  "$( ((ratio >= 3000)) && echo reached || echo MISSED)"

# Time to the first 100 lines of output: read as they come, then the batch
# is stopped.
batch_file "$work/info.json" "$info_lines" "show-connection-info"
start=$(now)
exec 3< <(exec "$binary" batch execute -f "$work/info.json" </dev/null 2>&1)
reader=$!
for ((n = 0; n < 100; n++)); do
  IFS= read -r _ <&3 || break
done
first=$(($(now) - start))
kill "$reader" 2>/dev/null || true
exec 3<&-
wait "$reader" 2>/dev/null || true
printf 'show-connection-info: the first %d lines of output of a %d-line batch after %s ms\n' "$n" "$info_lines" \
  "$(ms "$first")"

# Largest resident set (GNU time's %M, kilobytes) of whole batches.
declare -A rss size
for count in "${rss_counts[@]}"; do
  batch_file "$work/rss.json" "$count" "connection list-all"
  size[$count]=$(($(stat -c %s "$work/rss.json") / 1024))
  /usr/bin/time -f %M -o "$work/rss.txt" "$binary" batch execute -f "$work/rss.json" </dev/null >"$work/rss.out"
  rss[$count]=$(tail -n 1 "$work/rss.txt")
  done_count=$(grep -c "Listing all connections succeeded" "$work/rss.out" || true)
  printf 'connection list-all: a batch of %d lines (file %d KB) peaks at %d.%d MB resident (%d lines succeeded)\n' \
    "$count" "${size[$count]}" $((rss[$count] / 1024)) $((rss[$count] % 1024 * 10 / 1024)) "$done_count"
  [ "$done_count" -eq "$count" ] || {
    echo "a batch of $count lines: $done_count succeeded" >&2
    exit 1
  }
done
small=${rss_counts[0]} large=${rss_counts[1]}
growth=$((rss[large] - rss[small]))
allowed=$((size[large] - size[small] + 1024))
verdict=flat
((growth > allowed || rss[large] >= 64 * 1024)) && verdict=GROWS
printf 'resident set from %d to %d lines: %+d KB (limit: under 64 MB, growth at most %d KB): %s\n' "$small" "$large" \
  "$growth" "$allowed" "$verdict"
if ((!smallest)); then
  over=0
  [ "$verdict" = flat ] || { echo "OVER BUDGET: the batch's resident set grew past its limit" >&2; over=1; }
  exit "$over"
fi
