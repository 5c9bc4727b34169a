#!/usr/bin/env bash
# The deployment benchmark (DeploymentTargetsBenchmark: a whole deployment
# against psql applying its recorded DDL) once, at a size a run of the
# continuous integration can afford: an application of 300 tables, three
# rounds. It fails when, in the median round, the deployment takes more than
# 3.5 times psql's time, a tripwire well above the benchmark's budget at full
# size (2.4 times the best psql, benchmarks/deployment.sh), or more than 3.5
# times psql's CPU: a slowdown of the program's own work per statement shows
# there, and the noise of a shared machine of two cores does not (see the
# README, "Tests and their cost").
#   benchmarks/deployment-tripwire.sh [build folder]
# KEL_BENCH_TABLES, KEL_BENCH_ROUNDS, KEL_BENCH_TRIPWIRE and KEL_BENCH_CPU_TRIPWIRE
# give other values.
# Smallest case (KEL_BENCH_SMALLEST=1): the benchmark's own smallest case.
# The build folder (default ./build, as scripts/build.sh configures it) needs
# the benchmark and the stand; psql (postgresql-client) must be installed:
#   cmake --build build --target DeploymentTargetsBenchmark KelCli StandSetup KelStandOdbc KelStandRecorderOdbc
# It runs on the stand that KEL_STAND_FOLDER names when it is running, else
# on a stand of its own, started here and stopped at the end
# (benchmarks/support/bench-stand.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build}")
benchmark=$build/bin/DeploymentTargetsBenchmark
[ -x "$benchmark" ] || {
  echo "$benchmark is missing: cmake --build $build --target DeploymentTargetsBenchmark" >&2
  exit 1
}
# shellcheck source=benchmarks/support/bench-stand.sh
. "$here/benchmarks/support/bench-stand.sh"
bench_need_psql || exit 1
work=$(mktemp -d)
trap 'bench_stand_end; rm -rf "$work"' EXIT
bench_stand_start "$work" "$build" || exit 1

KEL_BENCH_TABLES=${KEL_BENCH_TABLES:-300} KEL_BENCH_ROUNDS=${KEL_BENCH_ROUNDS:-3} \
  KEL_BENCH_TRIPWIRE=${KEL_BENCH_TRIPWIRE:-3.5} KEL_BENCH_CPU_TRIPWIRE=${KEL_BENCH_CPU_TRIPWIRE:-3.5} \
  "$benchmark" || {
  echo "the deployment benchmark is past its tripwire or failed (the lines above say which)" >&2
  exit 1
}
