#!/usr/bin/env bash
# The folders of the test runs of one build folder (cmake/KelTestRun.cmake):
#
#   test-runs.sh <runs folder> <run id>
#
# makes the folders of run <run id> (the process id of its ctest) and removes
# those of runs whose ctest has ended, stopping the stand such a run left
# running (a run that was killed never reached the stand's stop).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: test-runs.sh <runs folder> <run id>" >&2; exit 2; }
runs=$1
id=$2
here=$(cd "$(dirname "$0")/.." && pwd)

mkdir -p "$runs"
for folder in "$runs"/*; do
  [ -d "$folder" ] || continue
  name=$(basename "$folder")
  [[ $name =~ ^[0-9]+$ ]] && [ "$name" != "$id" ] || continue
  [ ! -d "/proc/$name" ] || continue
  bash "$here/stand/stand.sh" stop "$folder/stand" >/dev/null 2>&1 || true
  rm -rf "$folder"
done

run=$runs/$id
mkdir -p "$run/tmp" "$run/home/.local/share" "$run/home/.local/state" "$run/home/.config" "$run/home/.cache" \
  "$run/data" "$run/registry/user" "$run/registry/machine" "$run/scratch" "$run/stand"
# Some tests drop their privileges and must still reach their files.
chmod 755 "$runs" "$run"

# The run's ODBC system folder (ODBCSYSINI): the machine's drivers and system
# data sources as they are, but psqlODBC's own logs off. psqlODBC takes its
# process-wide settings from the section of the driver file named as itself,
# and a distribution may ship CommLog=1 there: each process then writes a
# file of its own into /tmp when its last connection ends, beyond the reach
# of the run's folders. Should one still be written, it lands in the run's
# temporary folder, where the leftovers check finds it.
odbc_files=$(odbcinst -j 2>/dev/null || true)
machine_drivers=$(sed -n 's/^DRIVERS\.*: //p' <<<"$odbc_files")
machine_sources=$(sed -n 's/^SYSTEM DATA SOURCES: //p' <<<"$odbc_files")
mkdir -p "$run/odbc"
awk -v logs="$run/tmp" '
  function settings() { print "CommLog=0"; print "Debug=0"; print "Logdir=" logs }
  /^[[:space:]]*\[/ {
    section = $0
    gsub(/^[[:space:]]*\[|\][[:space:]]*$/, "", section)
    print
    own = section == "PostgreSQL Unicode" || section == "PostgreSQL ANSI"
    if (own) settings()
    next
  }
  own && tolower($0) ~ /^[[:space:]]*(commlog|debug|logdir)[[:space:]]*=/ { next }
  { print }
' "${machine_drivers:-/etc/odbcinst.ini}" >"$run/odbc/odbcinst.ini" 2>/dev/null || : >"$run/odbc/odbcinst.ini"
cp "${machine_sources:-/etc/odbc.ini}" "$run/odbc/odbc.ini" 2>/dev/null || : >"$run/odbc/odbc.ini"
