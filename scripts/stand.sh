#!/usr/bin/env bash
# Starts or stops the repository test stand by hand, for trying KelCli on it:
#   bash scripts/stand.sh start [build folder]   then: set -a; . <build>/stand/stand.env; set +a
#   bash scripts/stand.sh empty [build folder]   the stand's database anew, without a repository,
#                                                for "repository create"
#   bash scripts/stand.sh stop  [build folder]
# Start builds the stand's programs in the build folder first (or takes those
# a folder that is no configured build holds). The environment file points
# ODBCINI at the stand's data sources, which name their driver files: the
# machine's drivers and system data sources stay. The tests start and stop
# their own stand; see tests/stand/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
action=${1:-}
build=$(realpath -m "${2:-build}")
case "$action" in
  start)
    # The stand's own programs are no part of the program's build: they are
    # built here, in the given build folder, when they are missing or old. A
    # folder that only holds them (built elsewhere) is taken as it is.
    if [ -f "$build/build.ninja" ]; then
      cmake --build "$build" --target StandSetup KelStandOdbc KelStandRecorderOdbc
    elif [ ! -x "$build/bin/StandSetup" ]; then
      echo "stand.sh: $build is no configured build folder (run scripts/build.sh)" >&2
      exit 2
    fi
    bash tests/stand/stand.sh start "$build/stand" "$build/bin/StandSetup" "$build/lib/libKelStandOdbc.so" \
      "$build/lib/libKelStandRecorderOdbc.so" DaoLib/Schema/tables tests/stand/StandCompat.sql
    echo "KelStand: set -a; . $build/stand/stand.env; set +a"
    ;;
  empty)
    # The stand starts with an empty repository in its database; a user who
    # creates one as the program does starts from a database without it.
    [ -f "$build/stand/stand.env" ] || { echo "stand.sh: no stand is running for $build (start it first)" >&2; exit 2; }
    # shellcheck disable=SC1091
    . "$build/stand/stand.env"
    PGPASSWORD=$KEL_STAND_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KEL_STAND_PORT" \
      -U "$KEL_STAND_USER" -d postgres -c "DROP DATABASE $KEL_STAND_DATABASE WITH (FORCE)" \
      -c "CREATE DATABASE $KEL_STAND_DATABASE TEMPLATE $KEL_STAND_EMPTY_TEMPLATE"
    echo "KelStand: the database $KEL_STAND_DATABASE holds no repository now"
    ;;
  stop) bash tests/stand/stand.sh stop "$build/stand" ;;
  *) echo "usage: bash scripts/stand.sh start|empty|stop [build folder]" >&2; exit 2 ;;
esac
