#!/usr/bin/env bash
# Lays out every C++ file of the tree by .clang-format; with --check, changes
# nothing and fails when a file is not laid out that way. The files are shared
# out among as many clang-format runs at once as there are processors.
set -euo pipefail
cd "$(dirname "$0")/.."
options=(-i)
[ "${1:-}" != "--check" ] || options=(--dry-run --Werror)
git ls-files -z '*.h' '*.cpp' | xargs -0 -r -n 100 -P "$(nproc)" clang-format "${options[@]}"
