#!/usr/bin/env bash
# The folders of the test runs of one build folder (cmake/KelTestRun.cmake):
#
#   test-runs.sh <runs folder> <run id>
#
# makes the folders of run <run id> (the process id of its ctest) and removes
# those of runs whose ctest has ended, stopping the stand such a run left
# running (a run that was killed never reached the stand's stop).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: test-runs.sh <runs folder> <run id>" >&2; exit 2; }
runs=$1
id=$2
here=$(cd "$(dirname "$0")/.." && pwd)

mkdir -p "$runs"
for folder in "$runs"/*; do
  [ -d "$folder" ] || continue
  name=$(basename "$folder")
  [[ $name =~ ^[0-9]+$ ]] && [ "$name" != "$id" ] || continue
  [ ! -d "/proc/$name" ] || continue
  bash "$here/stand/stand.sh" stop "$folder/stand" >/dev/null 2>&1 || true
  rm -rf "$folder"
done

run=$runs/$id
mkdir -p "$run/tmp" "$run/home/.local/share" "$run/home/.local/state" "$run/home/.config" "$run/home/.cache" \
  "$run/data" "$run/registry/user" "$run/registry/machine" "$run/scratch" "$run/stand"
# Some tests drop their privileges and must still reach their files.
chmod 755 "$runs" "$run"
