#!/usr/bin/env bash
# The README's first command (scripts/build.sh) builds only the targets it
# names; the program must still find every file it reads beside itself, and
# the install must find every file it copies. A build folder is configured
# the way the script configures ./build, and ninja is asked, without building
# anything, whether the script's targets bring about each of those files:
# the definition files, the set files and the supplied applications under
# bin/, and everything the install copies from the build folder.
#
#   readme-build-test.sh <source folder>
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: readme-build-test.sh <source folder>" >&2; exit 2; }
source=$(cd "$1" && pwd)
fail() { echo "FAILED: $*" >&2; exit 1; }

script=$source/scripts/build.sh
configure=$(sed -n 's/^cmake -S \. -B build \(.*\)$/\1/p' "$script")
targets=$(sed -n 's/^cmake --build build --target \(.*\)$/\1/p' "$script")
[ -n "$configure" ] && [ -n "$targets" ] ||
  fail "scripts/build.sh no longer has the lines \"cmake -S . -B build ...\" and \"cmake --build build --target ...\" this test reads"

work=$(mktemp -d "${TMPDIR:-/tmp}/readme-build-XXXXXX")
trap 'rm -rf "$work"' EXIT
build=$work/build
# shellcheck disable=SC2086
cmake -S "$source" -B "$build" $configure >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }

# Every file that building the script's targets writes or reads.
# shellcheck disable=SC2086
ninja -C "$build" -t graph $targets | sed -n 's/^"[^"]*" \[label="\(.*\)"\]$/\1/p' | sort -u >"$work/made"

# What the program reads beside itself, as the whole build writes it ...
ninja -C "$build" -t targets all | sed -n 's/^\(bin\/\(Administrator\|Application\|DocImages\)\/[^:]*\): .*/\1/p' \
  >"$work/needed"
# ... and what the install copies from the build folder.
find "$build" -name cmake_install.cmake -exec grep -ho "\"$build/[^\"$:]*\"" {} + | tr -d '"' |
  sed "s|^$build/||" | grep -v '^CMakeFiles/\|cmake_install.cmake$\|install_manifest' >>"$work/needed" || true
sort -u -o "$work/needed" "$work/needed"
[ -s "$work/needed" ] || fail "found no file that the program reads or the install copies"
grep -q '^bin/Administrator/vql_tables.vqt$' "$work/needed" || fail "the definition files are not among the files looked for"

missing=$(comm -23 "$work/needed" "$work/made")
[ -z "$missing" ] || fail "building $targets (scripts/build.sh) does not make these files:
$missing"
echo "Building $targets makes the $(wc -l <"$work/needed") files the program reads and the install copies."
