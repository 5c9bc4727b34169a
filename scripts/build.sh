#!/usr/bin/env bash
# Installs the dependencies, configures ./build and builds the program
# (KelCli, its shared-memory server and the files they read beside themselves:
# definition files, set files, supplied applications) into ./build/bin. The
# tests are built and run by scripts/test.sh; `cmake --build build` builds
# them here too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target KelCli VqOdbcShmServer32
