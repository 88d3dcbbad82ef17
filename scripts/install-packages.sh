#!/usr/bin/env bash
# Installs every Debian 12 package the tool, its tests and its demo need.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-odbc
  libsqlite3-dev libsodium-dev libbenchmark-dev
  unixodbc-dev tdsodbc freetds-bin
  fonts-wqy-microhei xvfb xauth
  mingw-w64 wine64
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
