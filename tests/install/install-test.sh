#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed program from
# there as a user would: it must find its shared-memory server and install
# folders beside itself and connect to a real data source (SQLite through
# unixODBC, defined in an odbc.ini of its own) through architecture 32, which
# goes through that server; and, given the running stand's folder, create a
# repository on the stand from the files installed beside it
# (tests/stand/stand-repository.sh).
#
#   install-test.sh <build folder> <SQLite ODBC driver file> [<stand folder>]
set -euo pipefail

[ $# -eq 2 ] || [ $# -eq 3 ] ||
  { echo "usage: install-test.sh <build folder> <SQLite ODBC driver> [<stand folder>]" >&2; exit 2; }
build=$(cd "$1" && pwd)
driver=$2
stand=${3:-}
stand_script=$(cd "$(dirname "$0")/../stand" && pwd)/stand-repository.sh

fail() { echo "FAILED: $*" >&2; exit 1; }

scratch=${KEL_TEST_SCRATCH:-$build/test-scratch}
mkdir -p "$scratch"
root=$(mktemp -d "$scratch/install-test-XXXXXX")
trap 'rm -rf "$root"' EXIT

# Everything the program writes stays in this test's folder.
export TMPDIR=$root/tmp HOME=$root/home KEL_PROGRAM_DATA=$root/data
export KEL_REGISTRY_USER_ROOT=$root/registry/user KEL_REGISTRY_MACHINE_ROOT=$root/registry/machine
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config
mkdir -p "$TMPDIR" "$HOME" "$KEL_PROGRAM_DATA"

prefix=$root/prefix
cmake --install "$build" --prefix "$prefix" >"$root/install.log" || { cat "$root/install.log"; fail "cmake --install"; }

# The layout.
program_dir=$prefix/lib/kel
for path in "$program_dir/KelCli" "$program_dir/VqOdbcShmServer32"; do
  [ -f "$path" ] && [ -x "$path" ] || fail "$path is not an installed program"
done
[ -f "$program_dir/libKelHttpRequest.so" ] || fail "the program's library libKelHttpRequest.so is not beside it"
[ "$(readlink "$program_dir/VqOdbcShmServer64")" = VqOdbcShmServer32 ] || fail "VqOdbcShmServer64 is not a link to VqOdbcShmServer32"
[ -L "$prefix/bin/KelCli" ] && [ "$(readlink -f "$prefix/bin/KelCli")" = "$(readlink -f "$program_dir/KelCli")" ] ||
  fail "bin/KelCli does not lead to the program"
for folder in "Administrator/Data Type Mappings" "Administrator/Function Sets" Application DocImages; do
  [ -d "$program_dir/$folder" ] || fail "install folder $folder is missing"
done
# The repository definition files of every RDBMS the program creates
# repositories on, and the version they carry.
for ext in vqs vqt vtt; do
  for base in tables indexes sequences meta procedures meta_tables meta_indexes meta_sequences meta_procedures; do
    [ -f "$program_dir/Administrator/vql_$base.$ext" ] || fail "definition file vql_$base.$ext is missing"
  done
done
grep -qx '[0-9][0-9]*' "$program_dir/Administrator/vql_version.vqt" || fail "vql_version.vqt holds no version"
# The supplied applications, for each RDBMS they are made for.
for number in SQLT VQLT TERT; do
  for name in base_1 templates dv2templates; do
    for kind in id obj data; do
      [ -f "$program_dir/Application/app_${kind}_${number}_$name.vqt" ] ||
        fail "supplied application file app_${kind}_${number}_$name.vqt is missing"
    done
  done
done
for number in SQLT VQLT; do
  [ -f "$program_dir/Application/app_id_${number}_sbftemplates.vqt" ] || fail "sbftemplates is missing for $number"
done
[ ! -e "$program_dir/Application/app_id_TERT_sbftemplates.vqt" ] || fail "sbftemplates was installed for Teradata"
[ ! -e "$prefix/lib/kel/StandSetup" ] && [ ! -e "$prefix/lib/kel/KelDefinitionFiles" ] && [ -z "$(find "$prefix" -name '*Tests' -o -name '*.a')" ] ||
  fail "test programs or libraries were installed"

# A data source of the test's own.
odbc=$root/odbc
mkdir -p "$odbc"
printf '[SQLite3]\nDriver=%s\n' "$driver" >"$odbc/odbcinst.ini"
printf '[KelInstallSqlite]\nDriver=SQLite3\nDatabase=%s\n' "$odbc/install.db" >"$odbc/odbc.ini"
export ODBCSYSINI=$odbc ODBCINI=$odbc/odbc.ini

# Run from elsewhere, found through the prefix's bin folder only.
cd "$root"
out=$(PATH="$prefix/bin:/usr/bin:/bin" KelCli odbc validate-dsn --dsn KelInstallSqlite --dsn-arch 32 \
  --user-name installer --password unused 2>&1) || fail "KelCli exited with $?: $out"
echo "$out"
grep -q 'Field "Connected" -> \[true\]' <<<"$out" || fail "no connection through the installed server"
grep -q "Validating an ODBC DSN succeeded" <<<"$out" || fail "validate-dsn did not succeed"

ls "$KEL_PROGRAM_DATA"/Orvalin/Work/VqlKelCli_*.log >/dev/null 2>&1 || fail "no log file in the data folder"

# The server that served it is the installed one: without it, no connection.
mv "$program_dir/VqOdbcShmServer32" "$root/moved-server"
out=$(PATH="$prefix/bin:/usr/bin:/bin" KelCli odbc validate-dsn --dsn KelInstallSqlite --dsn-arch 32 \
  --user-name installer --password unused 2>&1) || true
mv "$root/moved-server" "$program_dir/VqOdbcShmServer32"
! grep -q 'Field "Connected" -> \[true\]' <<<"$out" || fail "connected without the installed server: $out"
echo "Installed program connected through its own server."

# The installed program creates a repository on the stand (when the run has
# one: ctest starts it for this test).
if [ -n "$stand" ]; then
  bash "$stand_script" "$stand" "$prefix/bin/KelCli" SqlServer "kel_install_$$"
fi
