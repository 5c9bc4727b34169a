#!/usr/bin/env bash
# Lays out every C++ file of the tree by .clang-format; with --check, changes
# nothing and fails when a file is not laid out that way.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.h' '*.cpp')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
