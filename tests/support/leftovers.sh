#!/usr/bin/env bash
# What a test run leaves behind.
#
#   leftovers.sh record [<file>]  before the first test: lists what is there
#   leftovers.sh check [<file>]   after the last test: fails, naming them, when
#                                 entries were added or the user's ODBC file
#                                 changed
#
# <file> is the record, by default <run>/leftovers of the ctest run
# ($KEL_TEST_RUN, cmake/KelTestRun.cmake).
#
# Watched: the entries of the run's own temporary folder ($TMPDIR; "record"
# empties it first when it lies beside the record) and of its home, data and
# settings folders, everything below the product's own data and settings
# folders, and the user's ODBC file. CTest points every one of them into the
# run's own folder, so nothing else on the machine writes there: the system's
# temporary folders, the real home folder and the machine's files are not
# watched, other programs change them whenever they like.
set -euo pipefail

usage() { echo "usage: leftovers.sh record|check [<file>]" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 2 ] || usage
mode=$1
if [ $# -eq 2 ]; then
  file=$2
elif [ -n "${KEL_TEST_RUN:-}" ]; then
  file=$KEL_TEST_RUN/leftovers
else
  echo "leftovers.sh: no record file given and no test run (KEL_TEST_RUN) to keep it in" >&2
  exit 2
fi

home=${HOME:-/root}
tmp=${TMPDIR:-/tmp}
data_home=${XDG_DATA_HOME:-$home/.local/share}
config_home=${XDG_CONFIG_HOME:-$home/.config}
shallow=("$tmp" "$home" "$home/.local" "$data_home" "$config_home")
deep=("$data_home/Orvalin" "$config_home/kel")
for variable in KEL_PROGRAM_DATA KEL_REGISTRY_USER_ROOT KEL_REGISTRY_MACHINE_ROOT; do
  [ -z "${!variable:-}" ] || deep+=("${!variable}")
done
files=("${ODBCINI:-$home/.odbc.ini}")

listing() {
  local dir f
  for dir in "${shallow[@]}"; do
    [ -d "$dir" ] && find "$dir" -mindepth 1 -maxdepth 1 2>/dev/null
  done
  for dir in "${deep[@]}"; do
    [ -d "$dir" ] && find "$dir" 2>/dev/null
  done
  for f in "${files[@]}"; do
    [ -f "$f" ] && echo "$f $(cksum <"$f")"
  done
  true
}

case "$mode" in
  record)
    mkdir -p "$(dirname "$file")"
    # The run's own temporary folder, below the folder of the record, starts
    # empty; any other is left as it is.
    case "$(realpath -m "$tmp")/" in
      "$(realpath -m "$(dirname "$file")")"/?*) find "$tmp" -mindepth 1 -maxdepth 1 -exec rm -rf {} + ;;
    esac
    listing | sort -u >"$file"
    ;;
  check)
    [ -f "$file" ] || { echo "leftovers.sh: no record $file (run the whole fixture)" >&2; exit 2; }
    # The record stays (it goes with the run's folder): a run that repeats
    # its tests (ctest --repeat) repeats this check against it too.
    left=$(listing | sort -u | comm -13 "$file" - || true)
    if [ -n "$left" ]; then
      echo "The tests left these behind (or changed these files):"
      echo "$left"
      exit 1
    fi
    echo "Nothing left behind in the run's temporary, home, data and settings folders."
    ;;
  *) usage ;;
esac
