#!/usr/bin/env bash
# The leftovers check looks at the test run's own folders, never at the
# system's: a file another program leaves in /tmp while the tests run passes;
# one left in the run's temporary folder or its home folder fails the check;
# recording empties the run's temporary folder first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/leftovers-test-XXXXXX")
outside=$(mktemp /tmp/kel-leftovers-test-XXXXXX)
trap 'rm -rf "$work" "$outside" "$outside.more"' EXIT
run=$work/run
mkdir -p "$run/tmp" "$run/home/.config" "$run/data"
touch "$run/tmp/from-an-earlier-run"

check() {
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u KEL_REGISTRY_USER_ROOT -u KEL_REGISTRY_MACHINE_ROOT \
    KEL_TEST_RUN="$run" HOME="$run/home" TMPDIR="$run/tmp" ODBCINI="$run/home/.odbc.ini" \
    KEL_PROGRAM_DATA="$run/data" bash "$here/leftovers.sh" "$@"
}
fails() {  # what is left, where it is named
  local out
  if out=$(check check); then
    echo "$1 passed the check"
    exit 1
  fi
  grep -q "$2" <<<"$out" || { echo "the check did not name $2: $out"; exit 1; }
}

check record
[ ! -e "$run/tmp/from-an-earlier-run" ] || { echo "record left the run's folder as it was"; exit 1; }
echo "another program" >"$outside.more"
check check || { echo "a file in /tmp failed the check"; exit 1; }

check record
touch "$run/tmp/left-by-a-test"
fails "a file left in the run's temporary folder" "tmp/left-by-a-test"

check record
: >"$run/home/.odbc.ini"
fails "an ODBC file made in the run's home folder" "home/.odbc.ini"

check record
mkdir -p "$run/data/Orvalin/Work"
fails "a folder left in the run's data folder" "data/Orvalin"
echo "The leftovers check watches the run's own folders only."
