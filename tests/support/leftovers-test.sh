#!/usr/bin/env bash
# The leftovers check looks at the test run's own temporary folder, never at
# the system's: a file another program leaves in /tmp while the tests run
# passes, one left in the run's folder fails the check, and recording empties
# the run's folder first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/leftovers-test-XXXXXX")
outside=$(mktemp /tmp/kel-leftovers-test-XXXXXX)
trap 'rm -rf "$work" "$outside"' EXIT
mkdir -p "$work/build/test-tmp" "$work/home"
touch "$work/build/test-tmp/from-an-earlier-run"

check() {
  HOME=$work/home TMPDIR=$work/build/test-tmp bash "$here/leftovers.sh" "$@"
}

check record "$work/build/test-leftovers"
[ ! -e "$work/build/test-tmp/from-an-earlier-run" ] || { echo "record left the run's folder as it was"; exit 1; }
echo "another program" >"$outside.more"
trap 'rm -rf "$work" "$outside" "$outside.more"' EXIT
check check "$work/build/test-leftovers" || { echo "a file in /tmp failed the check"; exit 1; }

check record "$work/build/test-leftovers"
touch "$work/build/test-tmp/left-by-a-test"
if out=$(check check "$work/build/test-leftovers"); then
  echo "a file left in the run's temporary folder passed the check"
  exit 1
fi
grep -q "test-tmp/left-by-a-test" <<<"$out" || { echo "the check did not name the file: $out"; exit 1; }
echo "The leftovers check watches the run's own temporary folder only."
