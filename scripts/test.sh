#!/usr/bin/env bash
# Runs the whole test suite: on a build of everything with the sanitizers,
# then the tests that run the program as a user would once more on the
# program as users build it (scripts/build.sh).
#
# The suite runs in one build of everything with the address and
# undefined-behaviour sanitizers (./build-sanitize): unit tests, the real
# program run as a user would, the test stand, the install and the README's
# examples, every process of them sanitized (the program's server and the
# stand's ODBC drivers too). Without optimisation and with line tables only
# (-g1: enough for the sanitizers' reports), it compiles fastest; and Clang
# compiles it in less than half the time GCC takes, its programs start faster
# (the undefined-behaviour checks' data is a fifth of GCC's) and the checks
# are the same, so the suite's build uses Clang (scripts/build.sh uses the
# system's default compiler). The benchmarks are built there too, and each
# runs once on its smallest case (label "benchmark"), so that none stops
# working unseen; their measurements are made on the build users get.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/format.sh --check
# Most tests spend much of their time waiting (for the program they run, the
# stand's server, a file), so twice as many run at once as there are
# processors: the suite then keeps them busy. At most 48, though: the stand's
# one server takes 500 connections, and 30 tests at once use about 130 of
# them at their peak.
jobs=$(($(nproc) * 2))
[ "$jobs" -le 48 ] || jobs=48
# A compiler warning fails either build (KEL_WARNINGS_AS_ERRORS).
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKEL_SANITIZE=ON -DKEL_BUILD_BENCHMARKS=ON \
  -DKEL_WARNINGS_AS_ERRORS=ON
cmake --build build-sanitize
# A failed run ends with what each failed test said, where the end of a long
# log shows it.
run_tests() {
  local build=$1
  shift
  local status=0
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-sanitize --output-on-failure -j"$jobs" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "What the failed tests said ($build):"
    bash scripts/failures.sh build-sanitize
    exit "$status"
  fi
}
run_tests "the sanitized build"

# The program as users build it (scripts/build.sh: the system's compiler,
# optimized, the C++ runtime linked in) is not the sanitized one: a fault of
# its link or of its optimized code shows only there. So the tests that run
# the program as a user would (label "program": the program tests, the
# README's examples, the install, the stand tests that drive the program)
# run once more, on that build, driven by the sanitized build's test
# programs. The stand's drivers that the program loads are built alike
# (as `scripts/stand.sh start` builds them there).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_WARNINGS_AS_ERRORS=ON
bash scripts/build.sh
cmake --build build --target StandSetup KelStandOdbc KelStandRecorderOdbc
KEL_TEST_BUILD=$PWD/build run_tests "the users' build" -L program
