#!/usr/bin/env bash
# Packagers build without the tests: the tree must configure that way (the
# benchmarks left at their default) and the build it writes must make the
# program. A build folder is configured with the tests left out and ninja
# goes through the whole build it would run, without running it: a target
# that uses what only the tests make fails the configure (benchmarks accept
# nothing but targets of the build as libraries), and a file that nothing
# makes fails the walk. Building it all again would take as long as the
# suite's own build; the walk takes a second.
#
#   without-tests-test.sh <source folder> <build folder> <C compiler> <C++ compiler>
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: without-tests-test.sh <source folder> <build folder> <C compiler> <C++ compiler>" >&2; exit 2; }
source=$1
build=$2
fail() { echo "FAILED: $*" >&2; exit 1; }

rm -rf "$build"
# Without the rule that configures again, ninja walks the build itself
# rather than stopping at that rule (the tree's file lists are checked by it
# on every build).
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_C_COMPILER="$3" -DCMAKE_CXX_COMPILER="$4" \
  -DKEL_BUILD_TESTS=OFF -DCMAKE_SUPPRESS_REGENERATION=ON >"$build.log" 2>&1 ||
  { cat "$build.log"; fail "configuring with KEL_BUILD_TESTS=OFF"; }
rm -f "$build.log"
ninja -C "$build" -n >"$build/walk.log" 2>&1 || { cat "$build/walk.log"; fail "the build without tests cannot be run"; }
for program in bin/KelCli bin/VqOdbcShmServer32; do
  grep -q "Linking CXX executable $program\$" "$build/walk.log" || fail "the build without tests does not make $program"
done
! grep -q "Tests\$" <(sed -n 's/.*Linking CXX executable //p' "$build/walk.log") || fail "the build without tests makes test programs"
echo "Configured without tests; the build makes the program."
rm -rf "$build"
