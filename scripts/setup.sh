#!/usr/bin/env bash
# Installs every Debian package KelCli needs to build, run and test.
# Idempotent; run as root (or through sudo) on a Debian 12 machine.
set -euo pipefail

packages=(
  build-essential clang cmake ninja-build pkg-config clang-format lld
  libboost-program-options-dev libboost-log-dev libboost-filesystem-dev
  libboost-date-time-dev libboost-system-dev libboost-thread-dev libboost-regex-dev
  libcpprest-dev libcrypto++-dev
  libssl-dev curl
  unixodbc unixodbc-dev odbcinst
  libxml2-dev libxslt1-dev libxml2-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql postgresql-client postgresql-server-dev-all odbc-postgresql libsqliteodbc
  systemd libsystemd-dev dbus dbus-daemon
  time perl strace
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
