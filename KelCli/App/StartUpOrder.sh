#!/usr/bin/env bash
# Writes the functions of the program that a "--version" run goes through
# (with standard input closed and open), one mangled name a line: the list
# the program's link lays out side by side at the start of its code
# (kel_link_for_start_up in cmake/KelCompile.cmake), so that a start reads
# its code from a few pages instead of from all over the program.
#   KelCli/App/StartUpOrder.sh path/to/KelCli >KelCli/App/StartUpOrder.txt
# Needs valgrind. Make the list again when start-up code changes much: the
# link passes over names the program no longer has, and functions missing
# from the list are laid out with the rest.
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KEL_PROGRAM_DATA=$work/data
mkdir -p "$KEL_PROGRAM_DATA"
run() {
  valgrind --tool=callgrind --demangle=no --compress-strings=no --callgrind-out-file="$work/$1.out" \
    "$program" --version >/dev/null 2>"$work/$1.err" || {
    cat "$work/$1.err" >&2
    exit 1
  }
}
run closed </dev/null
run open < <(sleep 30)
# Each "fn=" line names a function that ran, of the object the last "ob="
# line names.
awk -v program="$program" '
  /^ob=/ { ours = substr($0, 4) == program; next }
  /^fn=/ && ours { name = substr($0, 4); if (name !~ /^0x|[ (]/) print name }
' "$work/closed.out" "$work/open.out" | LC_ALL=C sort -u
