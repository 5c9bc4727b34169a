#!/usr/bin/env bash
# Whole-process time of "KelCli connection list-all" over a repository of
# 10,000 connections in a repository database of its own
# (benchmarks/support/bench-stand.sh: on the running stand that
# KEL_STAND_FOLDER names, else on a stand of its own), through architecture
# 32 (the shared-memory server, the default) against architecture 64 (the
# driver manager in the program itself) as the yardstick. The two run in turns, one
# of each per round, so a machine busy with other work slows both alike.
# Prints the median and the best of N runs of each in milliseconds and the
# ratio of the medians; the budget is at most 1.10 times the yardstick.
#   benchmarks/connection-list-all.sh [build folder] [runs]
# Smallest case (KEL_BENCH_SMALLEST=1): 10 connections, 1 run of each; both
# must still list every connection.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build}")
if [ -n "${KEL_BENCH_SMALLEST:-}" ]; then
  runs=${2:-1} connections=10
else
  runs=${2:-15} connections=10000
fi
budget=110
binary=$build/bin/KelCli
for file in "$binary" "$build/bin/VqOdbcShmServer32" "$build/bin/StandSetup" "$build/lib/libKelStandOdbc.so" \
  "$build/lib/libKelStandRecorderOdbc.so"; do
  [[ -e $file ]] || {
    echo "$file is missing: build KelCli, VqOdbcShmServer32, StandSetup, KelStandOdbc and KelStandRecorderOdbc" >&2
    exit 1
  }
done

# shellcheck source=benchmarks/support/bench-stand.sh
. benchmarks/support/bench-stand.sh
work=$(mktemp -d)
trap 'bench_stand_end; rm -rf "$work"' EXIT
bench_stand_database "$work" "$build" || exit 1
export KEL_PROGRAM_DATA=$work/data
mkdir -p "$KEL_PROGRAM_DATA"

# The connections: names, a data source, a user, a work folder, attributes
# and a description, the rest as a new connection leaves them.
PGPASSWORD=$KEL_STAND_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KEL_STAND_PORT" \
  -U "$KEL_STAND_USER" -d "$KEL_STAND_DATABASE" -c "SET search_path TO dbo;
  INSERT INTO vq_dbc_connect (dc_obj_key, dc_name, dc_type, dc_method, dc_odbc_source, dc_extract_userid,
    dc_work_dir, dc_attributes, dc_doc_1, dc_db_type_ind)
  SELECT i, 'Connection ' || i, 'O', 'ODBC', 'Source' || i, 'loader', '/var/lib/work',
    'DATABASE=warehouse;PORT=5432;', 'Connection to the warehouse, number ' || i, 1
  FROM generate_series(1, $connections) AS i;" >/dev/null

# The login comes from the environment, so that no password shows in the
# process list.
export KEL_API_META_DSN=KelStandSqlServer KEL_API_META_USER_NAME=$KEL_STAND_USER
export KEL_API_META_PASSWORD=$KEL_STAND_PASSWORD

# Runs one list-all through the given architecture; prints its wall time in
# microseconds.
timed() {
  local start end
  start=${EPOCHREALTIME//[!0-9]/}
  "$binary" connection list-all --meta-dsn-arch "$1" </dev/null >"$work/out$1"
  end=${EPOCHREALTIME//[!0-9]/}
  echo $((end - start))
}

# Both list every connection, or the figures mean nothing.
for arch in 64 32; do
  timed "$arch" >/dev/null
  listed=$(grep -c '^	Record: "Connection"$' "$work/out$arch" || true)
  if [[ $listed != "$connections" ]]; then
    echo "architecture $arch listed $listed connections, not $connections:" >&2
    tail -n 5 "$work/out$arch" >&2
    exit 1
  fi
done

direct=() shared=()
for ((i = 0; i < runs; i++)); do
  direct+=("$(timed 64)")
  shared+=("$(timed 32)")
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
best() { printf '%s\n' "$@" | sort -n | head -n 1; }
milliseconds() { printf '%d.%01d' $(($1 / 1000)) $(($1 % 1000 / 100)); }

directMedian=$(median "${direct[@]}") sharedMedian=$(median "${shared[@]}")
printf 'connection list-all of %d connections, %d runs each\n' "$connections" "$runs"
printf '  architecture 64 (direct):        median %s ms, best %s ms\n' "$(milliseconds "$directMedian")" \
  "$(milliseconds "$(best "${direct[@]}")")"
printf '  architecture 32 (shared memory): median %s ms, best %s ms\n' "$(milliseconds "$sharedMedian")" \
  "$(milliseconds "$(best "${shared[@]}")")"
ratio=$(((sharedMedian * 100 + directMedian / 2) / directMedian))
printf 'ratio 32/64: %d.%02d (budget %d.%02d): %s\n' $((ratio / 100)) $((ratio % 100)) $((budget / 100)) \
  $((budget % 100)) "$( ((ratio <= budget)) && echo within || echo OVER)"
if [ -z "${KEL_BENCH_SMALLEST:-}" ] && ((ratio > budget)); then
  echo "OVER BUDGET: connection list-all with architecture 32 took more than $((budget / 100)).$(printf %02d $((budget % 100))) times architecture 64" >&2
  exit 1
fi
