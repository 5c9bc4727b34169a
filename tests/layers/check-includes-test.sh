#!/usr/bin/env bash
# The include check on small trees of its own: a clean tree passes; an include
# of a library above, of KelCli/, of the tests' support, or of a program
# folder above the including one fails, naming each; a library's tests may
# reach higher.
#
#   check-includes-test.sh <check script> <scratch folder>
set -euo pipefail
check=$1
scratch=$2
rm -rf "$scratch"
libraries=(CommonLib RdbmsLib DaoLib KelCli)

put() {
  mkdir -p "$(dirname "$scratch/$1")"
  printf '%s\n' "${@:2}" >"$scratch/$1"
}

put CommonLib/Text.h '#pragma once' '#include <string>'
put RdbmsLib/Rows.h '#include "CommonLib/Text.h"' '#include "RdbmsLib/Other.h"'
put DaoLib/Table.cpp '#include "RdbmsLib/Rows.h"'
put DaoLib/tests/TableTest.cpp '#include "KelCli/tests/program/ProgramRunner.h"' '#include "tests/stand/Stand.h"'
put KelCli/Framework/Queue.h '#include "KelCli/Output/Writer.h"' '#include "DaoLib/Table.h"'
put KelCli/Commands/Verb.cpp '#include "KelCli/UiConfigs/Operations.h"' '#include "KelCli/Framework/Queue.h"'
put KelCli/main.cpp '#include "KelCli/App/Application.h"'
if ! output=$(bash "$check" "$scratch" "${libraries[@]}" 2>&1); then
  echo "A clean tree fails the check:"
  echo "$output"
  exit 1
fi

put RdbmsLib/Bad.h '#include "DaoLib/Common/RowSet.h"'
put CommonLib/Bad.cpp '  #  include <KelCli/Framework/Queue.h>'
put DaoLib/Bad.cpp '#include "tests/stand/Stand.h"'
put KelCli/Framework/Bad.h '#include "KelCli/App/ThreadSafeQueue.h"'
put KelCli/UiConfigs/Bad.cpp '#include "KelCli/Commands/Routines/Steps.h"'
put KelCli/Files/Bad.cpp '#include "KelCli/SetFiles/Copies.h"'
if output=$(bash "$check" "$scratch" "${libraries[@]}" 2>&1); then
  echo "A tree with includes against the order passes the check:"
  echo "$output"
  exit 1
fi
status=0
for expected in \
  "RdbmsLib/Bad.h:1: includes DaoLib/Common/RowSet.h, of DaoLib above RdbmsLib" \
  "CommonLib/Bad.cpp:1: includes KelCli/Framework/Queue.h, of KelCli above CommonLib" \
  "DaoLib/Bad.cpp:1: includes tests/stand/Stand.h, of tests above DaoLib" \
  "KelCli/Framework/Bad.h:1: includes KelCli/App/ThreadSafeQueue.h, of KelCli/App above KelCli/Framework" \
  "KelCli/UiConfigs/Bad.cpp:1: includes KelCli/Commands/Routines/Steps.h, of KelCli/Commands above KelCli/UiConfigs" \
  "KelCli/Files/Bad.cpp:1: includes KelCli/SetFiles/Copies.h, of KelCli/SetFiles above KelCli/Files"; do
  if ! grep -qxF "$expected" <<<"$output"; then
    echo "Not reported: $expected"
    status=1
  fi
done
if [ "$(grep -c ': includes ' <<<"$output")" -ne 6 ]; then
  echo "Reported more than the six:"
  echo "$output"
  status=1
fi
rm -rf "$scratch"
[ $status -eq 0 ] && echo "The include check passes a clean tree and names every include against the order."
exit $status
