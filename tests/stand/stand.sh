#!/usr/bin/env bash
# Starts and stops the repository test stand: a throwaway PostgreSQL cluster
# on a loopback port with password (scram) login, its repository database
# and the ODBC data sources that reach it through the stand driver.
#
#   stand.sh start <stand folder> <StandSetup> <forwarding driver> <recording driver> <tables folder> <compat sql>
#   stand.sh stop  <stand folder>
#
# KEL_STAND_PORT fixes the port (the start fails when it is taken); without
# it a free port is chosen. Root runs the server as the "postgres" user.
set -euo pipefail

fail() { echo "KelStand: $*" >&2; exit 1; }

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then "$(command -v runuser || echo /usr/sbin/runuser)" -u postgres -- "$@"; else "$@"; fi
}

pg_bin() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
  [ -n "$dir" ] && [ -x "$dir/initdb" ] || fail "PostgreSQL server programs not found (install the postgresql package: scripts/setup.sh)"
  echo "$dir"
}

# The psqlODBC driver file: as unixODBC knows it, a bare file name looked up in
# the driver folders of this machine's architecture; else by file name there.
postgres_driver() {
  local arch driver dir folders=()
  arch=$(gcc -print-multiarch 2>/dev/null || dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || true)
  [ -z "$arch" ] || folders+=("/usr/lib/$arch/odbc" "/usr/lib/$arch")
  folders+=(/usr/lib64/odbc /usr/lib/odbc /usr/local/lib/odbc)
  driver=$(odbcinst -q -d -n "PostgreSQL Unicode" 2>/dev/null | sed -n 's/^[[:space:]]*Driver[[:space:]]*=[[:space:]]*//p' | head -n 1)
  [ -n "$driver" ] || driver=psqlodbcw.so
  if [[ $driver == /* ]]; then
    echo "$driver"
    return
  fi
  for dir in "${folders[@]}"; do
    if [ -f "$dir/$driver" ]; then
      echo "$dir/$driver"
      return
    fi
  done
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

stop_stand() {
  local stand=$1
  [ -f "$stand/stand.env" ] || return 0
  # shellcheck disable=SC1091
  local data
  data=$(sed -n 's/^KEL_STAND_DATA=//p' "$stand/stand.env")
  if [ -n "$data" ] && [ -d "$data" ]; then
    as_server_user "$(pg_bin)/pg_ctl" -D "$data/pgdata" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$data"
  fi
  rm -f "$stand/stand.env"
}

cmd=${1:-}
case "$cmd" in
  stop)
    [ $# -eq 2 ] || fail "usage: stand.sh stop <stand folder>"
    stop_stand "$2"
    echo "KelStand: stopped"
    exit 0
    ;;
  start)
    [ $# -eq 7 ] || fail "usage: stand.sh start <stand folder> <StandSetup> <forwarding driver> <recording driver> <tables folder> <compat sql>"
    ;;
  *) fail "usage: stand.sh start|stop ..." ;;
esac

stand=$2; setup=$(realpath -m "$3"); forwarding=$(realpath -m "$4"); recording=$(realpath -m "$5")
tables=$(realpath -m "$6"); compat=$(realpath -m "$7")
started=$(date +%s%3N)
bin=$(pg_bin)
target=${KEL_STAND_TARGET_DRIVER:-$(postgres_driver)}
[ -n "$target" ] && [ -f "$target" ] || fail "psqlODBC driver ${target:-psqlodbcw.so} not found (install odbc-postgresql: scripts/setup.sh)"
command -v psql >/dev/null || fail "psql not found (install postgresql-client: scripts/setup.sh)"
[ -x "$setup" ] || fail "$setup not built"
[ -f "$forwarding" ] || fail "$forwarding not built"
# The server's module of the widths (StandWidths.c), built beside the
# forwarding driver.
widths_module=$(dirname "$forwarding")/libKelStandWidths.so
[ -f "$widths_module" ] || fail "$widths_module not built"
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || fail "running as root needs the \"postgres\" system user (install postgresql)"
fi

mkdir -p "$stand"
stand=$(cd "$stand" && pwd)
stop_stand "$stand"

password() { head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24; }
admin_password=$(password)
user_password=$(password)

data=$(mktemp -d /tmp/kel-stand-XXXXXX)
chmod 700 "$data"
# A start that fails part way leaves nothing running and nothing behind.
finished=0
on_exit() {
  [ "$finished" -eq 1 ] && return
  if [ -f "$stand/stand.env" ]; then stop_stand "$stand"; else rm -rf "$data"; fi
}
trap on_exit EXIT
printf '%s\n' "$admin_password" > "$data/pwfile"
[ "$(id -u)" -ne 0 ] || chown -R postgres: "$data"

as_server_user "$bin/initdb" -D "$data/pgdata" -U kel_admin --pwfile="$data/pwfile" \
  --auth-local=scram-sha-256 --auth-host=scram-sha-256 --no-sync -E UTF8 --locale=C.UTF-8 >"$data/initdb.log" 2>&1 ||
  fail "initdb failed: $(tail -n 5 "$data/initdb.log")"
rm -f "$data/pwfile"

# Start on the requested port, or on a free one (another may win the race
# for it between the check and the bind: then try the next one). The wait
# for the server is generous: a busy machine starts it slowly, and a server
# given up on would still be starting. Its connections are many: the whole
# suite at once (up to 48 tests at a time, scripts/test.sh) stays well
# within them.
attempts=1; [ -n "${KEL_STAND_PORT:-}" ] || attempts=8
port=
for ((i = 0; i < attempts; i++)); do
  candidate=${KEL_STAND_PORT:-$((20000 + RANDOM % 30000))}
  if port_in_use "$candidate"; then
    [ -z "${KEL_STAND_PORT:-}" ] || fail "port $candidate (KEL_STAND_PORT) is already in use"
    continue
  fi
  if as_server_user "$bin/pg_ctl" -D "$data/pgdata" -l "$data/server.log" -w -t 600 \
      -o "-p $candidate -c listen_addresses=127.0.0.1 -c unix_socket_directories=$data -c fsync=off -c max_connections=500" \
      start >/dev/null 2>&1; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || { tail -n 5 "$data/server.log" >&2 || true; rm -rf "$data"; fail "PostgreSQL did not start (see the lines above)"; }

# From here the cluster runs: remember it so that stop (or the next start)
# can end it even when the set-up below fails.
cat > "$stand/stand.env" <<ENV
KEL_STAND_DATA=$data
KEL_STAND_PORT=$port
KEL_STAND_USER=kel_user
KEL_STAND_PASSWORD=$user_password
KEL_STAND_DATABASE=kel_stand
KEL_STAND_TEMPLATE=kel_stand_template
KEL_STAND_EMPTY_TEMPLATE=kel_stand_empty_template
KEL_STAND_TERADATA_DATABASE=kelrepo
ODBCINI=$stand/odbc.ini
ENV
chmod 600 "$stand/stand.env"

admin() { PGPASSWORD=$admin_password psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U kel_admin "$@"; }
user_sql() {  # database file log
  PGPASSWORD=$user_password psql -X -q -h 127.0.0.1 -p "$port" -U kel_user -d "$1" -f "$2" >"$3" 2>&1 ||
    fail "repository schema set-up failed: $(grep -m 3 ERROR "$3")"
}
# The stand user's stored password: a SCRAM-SHA-256 secret whose key is
# derived in one round rather than the server's 4096. The login stays the
# whole SCRAM exchange, but the client repeats the derivation at every
# connection, and the suite connects many thousand times with a throwaway
# password. (RFC 5802: SaltedPassword is PBKDF2 of the password and salt;
# the secret keeps SHA-256 of its HMAC of "Client Key" and its HMAC of
# "Server Key".)
scram_secret() {  # password
  perl -MDigest::SHA=hmac_sha256,sha256 -MMIME::Base64 -e '
    my ($password, $salt) = ($ARGV[0], decode_base64($ARGV[1]));
    my $salted = hmac_sha256($salt . pack("N", 1), $password);
    print "SCRAM-SHA-256\$1:", encode_base64($salt, ""), "\$",
      encode_base64(sha256(hmac_sha256("Client Key", $salted)), ""), ":",
      encode_base64(hmac_sha256("Server Key", $salted), "");' "$1" "$(head -c 16 /dev/urandom | base64)"
}
user_secret=$(scram_secret "$user_password") || fail "cannot make the stand user's password secret (perl)"
# The tablespace Oracle definitions name (TABLESPACE USERS).
as_server_user mkdir "$data/tablespace_users"
admin -d postgres -c "CREATE ROLE kel_user LOGIN CREATEDB PASSWORD '$user_secret'" \
  -c "CREATE TABLESPACE users OWNER kel_user LOCATION '$data/tablespace_users'" \
  -c "CREATE DATABASE kel_stand_empty_template OWNER kel_user" >/dev/null ||
  fail "cannot create the stand user and database"
# A test that makes a deadlock chooses which session the server ends by when
# each looks for it; the program's SQL never sets it.
admin -d postgres -c "GRANT SET ON PARAMETER deadlock_timeout TO kel_user" >/dev/null ||
  fail "cannot let the stand user set deadlock_timeout"
admin -d kel_stand_empty_template -c "ALTER SCHEMA public OWNER TO kel_user" >/dev/null
# The empty template: compatibility objects and schemas, no repository
# tables; the repository template is a copy of it with the tables added.
"$setup" --part=empty "$tables" "$compat" dbo kelrepo kel_user >"$data/setup-empty.sql" ||
  fail "cannot build the repository schema"
"$setup" --part=tables "$tables" "$compat" dbo kelrepo kel_user >"$data/setup.sql" ||
  fail "cannot build the repository schema"
user_sql kel_stand_empty_template "$data/setup-empty.sql" "$data/setup-empty.log"
# The widths as the products count them, on every table made from here on
# (the file beside the compatibility objects; an event trigger and a C
# function need the administrator). The server loads the module from the
# stand's own folder, which the server's user reads whoever built it, and
# where a build made during the stand's life does not change it.
cp "$widths_module" "$data/libKelStandWidths.so"
chmod 644 "$data/libKelStandWidths.so"
admin -d kel_stand_empty_template -v widths_library="$data/libKelStandWidths.so" \
  -f "$(dirname "$compat")/StandWidths.sql" >"$data/setup-widths.log" 2>&1 ||
  fail "cannot set the stand's column widths up: $(grep -m 3 ERROR "$data/setup-widths.log")"
admin -d postgres -c "ALTER DATABASE kel_stand_empty_template WITH IS_TEMPLATE true ALLOW_CONNECTIONS false" \
  -c "CREATE DATABASE kel_stand_template OWNER kel_user TEMPLATE kel_stand_empty_template" >/dev/null
user_sql kel_stand_template "$data/setup.sql" "$data/setup.log"
admin -d postgres -c "ALTER DATABASE kel_stand_template WITH IS_TEMPLATE true ALLOW_CONNECTIONS false" \
  -c "CREATE DATABASE kel_stand OWNER kel_user TEMPLATE kel_stand_template" >/dev/null

# The stand's drivers by name, for data sources of one's own
# (ODBCSYSINI=<stand>/sys). The environment file does not point there: the
# stand's data sources name their driver files, so that whoever sources it
# keeps the drivers and system data sources of the machine.
mkdir -p "$stand/sys"
: > "$stand/sys/odbc.ini"
cat > "$stand/sys/odbcinst.ini" <<INI
[KelStand]
Description = Repository stand: forwards to PostgreSQL as another RDBMS
Driver = $forwarding

[KelStandRecorder]
Description = Repository stand: records statements, answers from a script
Driver = $recording

[PostgreSQL Unicode]
Description = PostgreSQL ODBC driver (Unicode version)
Driver = $target
INI

dsn() {  # name dialect dbms-name dbms-version session-sql
  cat <<INI
[$1]
Driver = $forwarding
Servername = 127.0.0.1
Port = $port
Database = kel_stand
SSLmode = disable
KelDialect = $2
KelDbmsName = $3
KelDbmsVersion = $4
KelSessionSql = $5

INI
}
{
  dsn KelStandSqlServer SqlServer "Microsoft SQL Server" "15.00.2000" "SET search_path TO dbo, public"
  dsn KelStandOracle Oracle "Oracle" "19.00.0000 Oracle Database 19c" "SET search_path TO kel_user, kel_oracle_compat, public, pg_catalog"
  # Teradata's session starts in its default database alone, which leaves
  # out public, the home of the other forms' functions and types (getdate(),
  # len(), dual, datetime, text "+"); the stand's own objects are named with
  # their schema. The data source names no default database (DefaultDatabase
  # would), so a session starts in its user's, kel_login, and a statement
  # that does not name the repository's database kelrepo misses it.
  dsn KelStandTeradata Teradata "Teradata" "17.10.0000" ""
  dsn KelStandDb2 Db2 "DB2/LINUXX8664" "11.05.0800" "SET search_path TO dbo, public"
  dsn KelStandUnknown None "Quillon Data Engine" "01.00.0000" "SET search_path TO public"
  cat <<INI
[KelStandPostgres]
Driver = $target
Servername = 127.0.0.1
Port = $port
Database = kel_stand
SSLmode = disable

INI
} > "$stand/odbc.ini"

elapsed=$(($(date +%s%3N) - started))
echo "KelStand: PostgreSQL on 127.0.0.1:$port, data in $data, ready in $((elapsed / 1000)).$(printf %03d $((elapsed % 1000)))s"
echo "KelStand: environment in $stand/stand.env"
finished=1
