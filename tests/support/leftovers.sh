#!/usr/bin/env bash
# What a test run leaves behind outside the build folder.
#
#   leftovers.sh record <file>   before the first test: lists what is there
#   leftovers.sh check <file>    after the last test: fails, naming them, when
#                                entries were added or machine files changed
#
# Watched: the entries of the test run's own temporary folder ($TMPDIR, which
# CTest points into the build folder for the run; "record" empties it first)
# and of the home, data and settings folders, everything below the product's
# own data and settings folders, and the machine's and the user's ODBC files.
# The system's temporary folders are not watched: other programs on the
# machine write there whenever they like. An entry that another program makes
# and removes while the tests run is let pass: the check looks again after a
# moment.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: leftovers.sh record|check <file>" >&2; exit 2; }
mode=$1
file=$2

home=${HOME:-/root}
tmp=${TMPDIR:-/tmp}
shallow=("$tmp" "$home" "$home/.local/share" "$home/.config")
deep=("$home/.local/share/Orvalin" "$home/.config/kel" /var/lib/kel /etc/kel)
files=("$home/.odbc.ini" /etc/odbc.ini /etc/odbcinst.ini)

listing() {
  local dir f
  for dir in "${shallow[@]}"; do
    [ -d "$dir" ] && find "$dir" -mindepth 1 -maxdepth 1 2>/dev/null
  done
  for dir in "${deep[@]}"; do
    [ -d "$dir" ] && find "$dir" 2>/dev/null
  done
  for f in "${files[@]}"; do
    [ -f "$f" ] && echo "$f $(cksum <"$f")"
  done
  true
}

case "$mode" in
  record)
    mkdir -p "$(dirname "$file")"
    # The run's own temporary folder, below the folder of the record, starts
    # empty; any other is left as it is.
    case "$(realpath -m "$tmp")/" in
      "$(realpath -m "$(dirname "$file")")"/?*) find "$tmp" -mindepth 1 -maxdepth 1 -exec rm -rf {} + ;;
    esac
    listing | sort -u >"$file"
    ;;
  check)
    [ -f "$file" ] || { echo "leftovers.sh: no record $file (run the whole fixture)" >&2; exit 2; }
    added() { listing | sort -u | comm -13 "$file" - || true; }
    left=$(added)
    if [ -n "$left" ]; then
      sleep 2
      left=$(comm -12 <(echo "$left") <(added))
    fi
    rm -f "$file"
    if [ -n "$left" ]; then
      echo "The tests left these behind outside the build folder (or changed these files):"
      echo "$left"
      exit 1
    fi
    echo "Nothing left behind outside the build folder."
    ;;
  *)
    echo "usage: leftovers.sh record|check <file>" >&2
    exit 2
    ;;
esac
