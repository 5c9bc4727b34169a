#!/usr/bin/env bash
# Makes the created repository of one form of the running stand (the fixture
# KelStandRepositories): the program runs `repository create` on an empty
# stand database of its own, which is then kept as the template that tests
# copy (Stand.h, CreatedRepository).
#
#   stand-repository.sh <stand folder> <KelCli> SqlServer|Oracle|Teradata [<database>]
#
# The database is named kel_stand_created_<form> (Stand.cpp names it alike).
# Given a database name, the script only checks that the program creates a
# repository there (the install test runs the installed program so), and
# drops the database afterwards. The program runs with folders of its own
# (home, data, temporary files), removed afterwards.
set -euo pipefail

fail() { echo "KelStandRepositories: $*" >&2; exit 1; }
[ $# -eq 3 ] || [ $# -eq 4 ] || fail "usage: stand-repository.sh <stand folder> <KelCli> SqlServer|Oracle|Teradata [<database>]"
stand=$1
program=$2
form=$3
case "$form" in
  SqlServer) dsn=KelStandSqlServer ;;
  Oracle) dsn=KelStandOracle ;;
  Teradata) dsn=KelStandTeradata ;;
  *) fail "unknown form $form (SqlServer, Oracle or Teradata)" ;;
esac
[ -f "$stand/stand.env" ] || fail "the stand is not running (no $stand/stand.env)"
[ -x "$program" ] || fail "$program is not built"
# shellcheck disable=SC1091
. "$stand/stand.env"
keep=1
database=kel_stand_created_$(tr '[:upper:]' '[:lower:]' <<<"$form")
if [ $# -eq 4 ]; then
  [[ $4 =~ ^[a-z_][a-z0-9_]*$ ]] || fail "not a plain database name: $4"
  keep=0
  database=$4
fi

sql() {
  PGPASSWORD=$KEL_STAND_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KEL_STAND_PORT" -U "$KEL_STAND_USER" \
    -d postgres -c "$1" >/dev/null
}

work=$(mktemp -d "${TMPDIR:-/tmp}/stand-repository-XXXXXX")
finish() {
  rm -rf "$work"
  [ "$keep" -eq 1 ] || sql "DROP DATABASE IF EXISTS $database WITH (FORCE)" || true
}
trap finish EXIT
mkdir -p "$work/home" "$work/data" "$work/tmp"

# A forced drop fails while the server's own autovacuum worker is in the
# database (a process of no role the stand's user may end); the worker is
# gone within moments, so the drop is tried again a few times. Only a run
# that repeats the fixture finds the database there to drop.
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  sql "DROP DATABASE IF EXISTS $database WITH (FORCE)" 2>/dev/null && break
  [ "$attempt" -lt 10 ] || sql "DROP DATABASE IF EXISTS $database WITH (FORCE)"
  sleep 0.5
done
sql "CREATE DATABASE $database TEMPLATE $KEL_STAND_EMPTY_TEMPLATE"

# The stand's data sources, the form's reaching the new database.
awk -v dsn="[$dsn]" -v database="$database" '
  /^\[/ { section = $0 }
  section == dsn && /^Database *=/ { print "Database = " database; next }
  { print }' "$ODBCINI" >"$work/odbc.ini"

arguments=(repository create --meta-dsn "$dsn" --meta-dsn-arch 64 --meta-user-name "$KEL_STAND_USER"
  --meta-password "$KEL_STAND_PASSWORD")
[ "$form" != Teradata ] || arguments+=(--meta-database "$KEL_STAND_TERADATA_DATABASE")
out=$(env HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" \
  KEL_PROGRAM_DATA="$work/data" KEL_REGISTRY_USER_ROOT="$work/registry/user" \
  KEL_REGISTRY_MACHINE_ROOT="$work/registry/machine" TMPDIR="$work/tmp" \
  ODBCINI="$work/odbc.ini" "$program" "${arguments[@]}" </dev/null 2>&1) ||
  fail "repository create in the $form form exited with $?: $out"
grep -q "Successfully created a new metadata repository" <<<"$out" || fail "repository create in the $form form: $out"

if [ "$keep" -eq 0 ]; then
  echo "KelStandRepositories: $program created a repository in the $form form"
  exit 0
fi
# Nobody connects to a template: a copy is refused while anyone does.
sql "ALTER DATABASE $database WITH ALLOW_CONNECTIONS false"
echo "KelStandRepositories: the $form form's repository is in $database"
