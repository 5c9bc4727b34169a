#!/usr/bin/env bash
# Prints, after a ctest run that failed, what each failed test said of its
# failure: the lines its test framework marks as failures, with a few lines
# after each, the test's name first. ctest's own output puts these far up a
# long log, amid the lines of the tests that passed; printed last, they are
# what a reader of the log's end sees.
#
#   bash scripts/failures.sh <build folder>
set -uo pipefail
log="${1:?usage: failures.sh <build folder>}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  # One block a test: "<n>/<total> Testing: <name>", its output, then
  # "Test Passed." or "Test Failed." (or another ending).
  / Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); n = 0; next }
  /^Test Passed\.$/ { n = 0; next }
  /^Test (Failed|.*Exception|.*Timeout|Not Run)/ {
    print "==== " name " (" $0 ")"
    shown = 0; after = 0
    for (i = 1; i <= n && shown < 80; i++) {
      if (lines[i] ~ /(Failure|FAILED|ERROR: AddressSanitizer|runtime error:|Expected|Which is|Value of)/) after = 8
      if (after > 0) { print lines[i]; shown++; after-- }
    }
    if (shown == 0)
      for (i = (n > 40 ? n - 39 : 1); i <= n; i++) print lines[i]
    n = 0; next
  }
  { lines[++n] = $0 }
' "$log"
