#!/usr/bin/env bash
# A whole deployment of a generated application of 1,000 fact tables (ten
# commented columns and one index each) onto a ParAccel target, a PostgreSQL
# database of the test stand, with the DDL recorded, against psql applying
# the recorded DDL file to an empty schema of the same server; both measured
# in one run and printed with their ratio and the load average (budget: at
# most 10 times psql). KEL_BENCH_STATEMENTS=1 adds the repository statements
# the deployment sent, counted by kind.
#   benchmarks/deployment.sh [build folder]
# The build folder (default ./build, a RelWithDebInfo build with the tests and
# benchmarks on, as scripts/build.sh configures it) needs the benchmark and
# the stand; psql (postgresql-client) must be installed:
#   cmake --build build --target DeploymentTargetsBenchmark StandSetup KelStandOdbc KelStandRecorderOdbc
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build}")
benchmark=$build/bin/DeploymentTargetsBenchmark
[ -x "$benchmark" ] || {
  echo "$benchmark is missing: cmake --build $build --target DeploymentTargetsBenchmark" >&2
  exit 1
}
command -v psql >/dev/null || {
  echo "psql (postgresql-client) is not installed: nothing to compare with" >&2
  exit 1
}
bash "$here/scripts/stand.sh" start "$build" >/dev/null
trap 'bash "$here/scripts/stand.sh" stop "$build" >/dev/null 2>&1' EXIT
"$benchmark"
