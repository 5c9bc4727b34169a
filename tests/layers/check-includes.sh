#!/usr/bin/env bash
# Imports run one way: a file of a library includes files of its own library
# and of the libraries below it, never of one above it, of the program
# (KelCli/) or of the tests' own support (tests/). The libraries' order is
# the order in which the top CMakeLists.txt adds them (KEL_LIBRARY_FOLDERS);
# the program comes last. Inside KelCli/ the folders have an order too:
#
#   0  Framework, Output, Log, Install, Version, Progress, Files
#   1  the operations: every other folder (SetFiles, Transfer, UiConfigs, ...)
#   2  Commands
#   3  App and main.cpp
#
# A folder's tests and benchmarks are no part of its library and may reach
# higher, as tests that run the program do.
#
#   check-includes.sh <source folder> <library folder>...
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: check-includes.sh <source folder> <library folder>..." >&2; exit 2; }
root=$1
shift
cd "$root"

folders=()
for library in "$@"; do
  [ -d "$library" ] && folders+=("$library")
done
[ ${#folders[@]} -gt 0 ] || { echo "None of the library folders is in $root" >&2; exit 2; }

grep -rHnE --exclude-dir=tests --exclude-dir=benchmarks \
  --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.def' --include='*.in' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "${folders[@]}" |
  awk -v order="$*" '
    function programRank(path,    parts, count) {
      count = split(path, parts, "/")
      if (count < 3) return 3
      if (parts[2] == "App") return 3
      if (parts[2] == "Commands") return 2
      if (parts[2] ~ /^(Framework|Output|Log|Install|Version|Progress|Files)$/) return 0
      return 1
    }
    BEGIN {
      count = split(order, names, " ")
      for (i = 1; i <= count; ++i) rank[names[i]] = i
      rank["tests"] = count + 1
      bad = 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      target = rest; sub(/^[^"<]*["<]/, "", target); sub(/[">].*$/, "", target)
      split(file, own, "/")
      split(target, wanted, "/")
      if (!(wanted[1] in rank) || index(target, "/") == 0) next
      if (rank[wanted[1]] > rank[own[1]]) {
        printf "%s:%s: includes %s, of %s above %s\n", file, line, target, wanted[1], own[1]
        bad = 1
      } else if (own[1] == "KelCli" && wanted[1] == "KelCli" && programRank(target) > programRank(file)) {
        split(target, into, "/")
        printf "%s:%s: includes %s, of KelCli/%s above KelCli/%s\n", file, line, target, into[2], own[2]
        bad = 1
      }
    }
    END { exit bad }
  ' || { echo "Includes that run against the libraries' order (tests/layers/check-includes.sh)." >&2; exit 1; }
echo "Every include runs down the libraries' order."
