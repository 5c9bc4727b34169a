#!/usr/bin/env bash
# A whole deployment of a generated application of 1,000 fact tables (ten
# commented columns and one index each) onto a ParAccel target, a PostgreSQL
# database of the test stand, with the DDL recorded, against psql applying
# the recorded DDL file to an empty schema of the same server; both measured
# in one run and printed with their ratio and the load average (budget: at
# most 2.4 times psql). KEL_BENCH_STATEMENTS=1 adds the repository statements
# the deployment sent, counted by kind.
# Then KelCli itself deploys 150 copies of the application WHSE 1 (600
# objects) in the SQL Server form of the repository twice, in three rounds
# on a repository of their own each: the best second deployment, replacing
# every object, against the best first (budget: at most twice as long).
# Then the peak memory and time of KelCli itself on large applications (an
# XML application with one 20 MB attribute, a 72 MB data file of 200,000
# lines, 100,000 parameters, each against its half-size twin; a procedure of
# 200,000 lines, 72 MB of line inserts, with native load off and on, and the
# same 72 MB of inserts of longer lines, each naming the key by a number,
# against its tenth-size twin; a procedure file of 200 MB imported and a
# definitions file of 200 MB of white space added, each against its
# tenth-size twin) (budget: twice the largest statement, attribute,
# procedure or file plus 128 MiB, time linear).
#   benchmarks/deployment.sh [build folder]
# Smallest case (KEL_BENCH_SMALLEST=1): each of the three on its own smallest
# case (see the head of each), no ratio, time or memory held against its
# limit.
# The build folder (default ./build, a RelWithDebInfo build with the tests and
# benchmarks on, as scripts/build.sh configures it) needs the benchmarks and
# the stand; psql (postgresql-client) must be installed:
#   cmake --build build --target DeploymentTargetsBenchmark DeploymentRedeployBenchmark DeploymentMemoryBenchmark \
#     KelCli StandSetup KelStandOdbc KelStandRecorderOdbc KelBatchStandIn KelLoaderStandIn
# The benchmarks run on the stand that KEL_STAND_FOLDER names when it is
# running (the test suite's, say, whose created repositories the second
# one copies rather than have the program create one), else on a stand of
# their own, started here and stopped at the end
# (benchmarks/support/bench-stand.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build}")
benchmark=$build/bin/DeploymentTargetsBenchmark
redeploy=$build/bin/DeploymentRedeployBenchmark
memory=$build/bin/DeploymentMemoryBenchmark
for program in "$benchmark" "$redeploy" "$memory"; do
  [ -x "$program" ] || {
    echo "$program is missing: cmake --build $build --target $(basename "$program")" >&2
    exit 1
  }
done
# shellcheck source=benchmarks/support/bench-stand.sh
. "$here/benchmarks/support/bench-stand.sh"
bench_need_psql || exit 1
work=$(mktemp -d)
trap 'bench_stand_end; rm -rf "$work"' EXIT
bench_stand_start "$work" "$build" || exit 1

# Each runs whatever the one before it found.
status=0
for program in "$benchmark" "$redeploy" "$memory"; do
  "$program" || {
    echo "$(basename "$program") failed" >&2
    status=1
  }
done
exit "$status"
