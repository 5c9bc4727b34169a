# The repository stand of a benchmark script (sourced; see
# tests/stand/README.md):
#
#   bench_stand_start <work folder> <build folder>
#     the running stand that KEL_STAND_FOLDER names (the test suite's), or
#     else a stand of the script's own, started in the work folder from the
#     build folder's stand programs, which KEL_STAND_FOLDER then names (the
#     stand of the benchmark programs the script runs). Exports the stand's
#     environment (KEL_STAND_USER, KEL_STAND_PASSWORD, KEL_STAND_PORT,
#     ODBCINI, ...).
#   bench_stand_database <work folder> <build folder>
#     bench_stand_start, and a repository database of the script's own on
#     that stand, with the repository's tables and no rows, so that what the
#     benchmark writes there meets no one else's rows: KEL_STAND_DATABASE
#     names it, and the stand data sources of a data source file of the
#     script's own (ODBCINI) reach it.
#   bench_need_psql
#     fails, saying so, when psql (postgresql-client), the peer a benchmark
#     compares with, is not installed.
#   bench_stand_end
#     drops the database, and stops the stand the script started; for the
#     script's EXIT trap.

bench_stand_own=
bench_stand_made=

bench_stand_sql() {
  PGPASSWORD=$KEL_STAND_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KEL_STAND_PORT" \
    -U "$KEL_STAND_USER" -d postgres -c "$1" >/dev/null
}

bench_stand_start() {
  local work=$1 build=$2 source file
  source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  if [ -z "${KEL_STAND_FOLDER:-}" ] || [ ! -f "$KEL_STAND_FOLDER/stand.env" ]; then
    for file in "$build/bin/StandSetup" "$build/lib/libKelStandOdbc.so" "$build/lib/libKelStandRecorderOdbc.so"; do
      [ -e "$file" ] || {
        echo "$file is missing: cmake --build $build --target StandSetup KelStandOdbc KelStandRecorderOdbc" >&2
        return 1
      }
    done
    bench_stand_own=$work/stand
    bash "$source/tests/stand/stand.sh" start "$bench_stand_own" "$build/bin/StandSetup" \
      "$build/lib/libKelStandOdbc.so" "$build/lib/libKelStandRecorderOdbc.so" "$source/DaoLib/Schema/tables" \
      "$source/tests/stand/StandCompat.sql" >/dev/null 2>"$work/stand.err" || {
      cat "$work/stand.err" >&2
      return 1
    }
    export KEL_STAND_FOLDER=$bench_stand_own
  fi
  set -a
  # shellcheck disable=SC1091
  . "$KEL_STAND_FOLDER/stand.env"
  set +a
}

bench_stand_database() {
  local work=$1
  bench_stand_start "$@" || return 1
  bench_stand_sql "CREATE DATABASE kel_bench_$$ TEMPLATE $KEL_STAND_TEMPLATE" || return 1
  bench_stand_made=kel_bench_$$
  awk -v database="$bench_stand_made" '/^Database *=/ { print "Database = " database; next } { print }' \
    "$ODBCINI" >"$work/odbc.ini" || return 1
  export ODBCINI=$work/odbc.ini KEL_STAND_DATABASE=$bench_stand_made
}

bench_stand_end() {
  if [ -n "$bench_stand_made" ]; then
    bench_stand_sql "DROP DATABASE IF EXISTS $bench_stand_made WITH (FORCE)" || true
    bench_stand_made=
  fi
  if [ -n "$bench_stand_own" ]; then
    bash "$(dirname "${BASH_SOURCE[0]}")/../../tests/stand/stand.sh" stop "$bench_stand_own" >/dev/null 2>&1 || true
    bench_stand_own=
  fi
}

bench_need_psql() {
  command -v psql >/dev/null || {
    echo "psql (postgresql-client) is not installed: nothing to compare with" >&2
    return 1
  }
}
