#!/usr/bin/env bash
# The program leaves no ODBC driver log behind, whichever way it ends: run as
# a user would on the running stand (one command in each architecture, an
# interactive session ended by "exit", a batch, a refused login, a session
# ended by SIGTERM), in the test run's ODBC settings, it writes nothing into
# the run's temporary folder and no psqlODBC log named after its process into
# /tmp.
#
#   driver-logs-test.sh <stand folder> <KelCli>
set -euo pipefail

fail() { echo "driver-logs-test: $*" >&2; exit 1; }
[ $# -eq 2 ] || fail "usage: driver-logs-test.sh <stand folder> <KelCli>"
stand=$1
program=$2
[ -f "$stand/stand.env" ] || fail "the stand is not running (no $stand/stand.env)"
[ -x "$program" ] || fail "$program is not built"
# shellcheck disable=SC1091
. "$stand/stand.env"
export ODBCINI

work=$(mktemp -d "${TMPDIR:-/tmp}/driver-logs-XXXXXX")
session=
session_start=
# The start time of a process (the 22nd field of its stat, the name in
# parentheses skipped); nothing once it has gone.
start_time() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20; }
# The shell takes a background program's exit status as soon as it ends, and
# from then on its number may be another's: the session is signalled only
# while its number still shows the start time it had.
signal_session() {
  [ -n "$session" ] && [ -n "$session_start" ] && [ "$(start_time "$session")" = "$session_start" ] &&
    kill "-$1" "$session" 2>/dev/null
}
trap 'signal_session KILL || true; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data"
user=$(id -un)
login=(--meta-dsn KelStandSqlServer --meta-user-name "$KEL_STAND_USER" --meta-password "$KEL_STAND_PASSWORD")
printf '{"Metadata Repository": {"meta-dsn": "KelStandSqlServer", "meta-user-name": "%s", "meta-password": "%s", "meta-dsn-arch": "64"}, "Commands": ["show-connection-info", "parameter show -n NoSuchParameter"]}' \
  "$KEL_STAND_USER" "$KEL_STAND_PASSWORD" >"$work/commands.json"
chmod 600 "$work/commands.json"

# Runs the program with `input` on its standard input and the rest as its
# arguments, then looks for what its driver logged.
run() {
  local name=$1 input=$2
  shift 2
  local pid
  # Only what is written from here on: /tmp may hold older files under the
  # same process id.
  touch "$work/before"
  HOME=$work/home KEL_PROGRAM_DATA=$work/data "$program" "$@" <<<"$input" >"$work/$name.out" 2>&1 &
  pid=$!
  wait "$pid" || true
  grep -q . "$work/$name.out" || fail "$name: the program said nothing"
  local logs
  logs=$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'psqlodbc_*' 2>/dev/null
    find /tmp -maxdepth 1 -name "psqlodbc_*_$user$pid.log" -newer "$work/before" 2>/dev/null || true)
  [ -z "$logs" ] || fail "$name: the driver left its log: $logs"
}

run command "" parameter show -n NoSuchParameter "${login[@]}" --meta-dsn-arch 64
run server "" parameter show -n NoSuchParameter "${login[@]}" --meta-dsn-arch 32
run interactive $'show-connection-info\nparameter show -n NoSuchParameter\nexit' interactive "${login[@]}" --meta-dsn-arch 64
run batch "" batch execute -f "$work/commands.json"
run refused "" parameter show -n NoSuchParameter --meta-dsn KelStandSqlServer --meta-user-name "$KEL_STAND_USER" \
  --meta-password not-the-password --meta-dsn-arch 64

# A session ended by SIGTERM at the prompt, its input still open as a
# terminal keeps it.
touch "$work/before"
mkfifo "$work/input"
HOME=$work/home KEL_PROGRAM_DATA=$work/data "$program" interactive "${login[@]}" --meta-dsn-arch 64 \
  <"$work/input" >"$work/signalled.out" 2>&1 &
session=$!
session_start=$(start_time "$session")
exec 3>"$work/input"
printf 'show-connection-info\n' >&3
# Back at the prompt once the command's output has come.
at_prompt() { grep -q "Identified RDBMS as" "$work/signalled.out" && [[ $(tail -c 16 "$work/signalled.out") == *"KelCli>"* ]]; }
for _ in $(seq 600); do
  at_prompt && break
  signal_session 0 || break
  sleep 0.1
done
at_prompt || fail "signalled: the session did not come back to the prompt: $(cat "$work/signalled.out")"
signal_session TERM
for _ in $(seq 100); do
  signal_session 0 || break
  sleep 0.1
done
if signal_session 0; then
  signal_session KILL
  fail "signalled: still running 10 s after SIGTERM"
fi
status=0
wait "$session" || status=$?
ended=$session
session=
exec 3>&-
# At the prompt no command runs for the signal to cancel: it ends the program
# as it does by default.
[ "$status" -eq 143 ] || fail "signalled: ended with status $status, not by SIGTERM"
logs=$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'psqlodbc_*' 2>/dev/null
  find /tmp -maxdepth 1 -name "psqlodbc_*_$user$ended.log" -newer "$work/before" 2>/dev/null || true)
[ -z "$logs" ] || fail "signalled: the driver left its log: $logs"

grep -q "No parameter exists" "$work/server.out" || fail "the run through the server did not reach the repository: $(cat "$work/server.out")"
grep -q "No parameter exists" "$work/batch.out" || fail "the batch did not reach the repository: $(cat "$work/batch.out")"
echo "No driver log left by any way out of the program."
