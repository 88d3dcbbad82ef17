#!/usr/bin/env bash
# Installs the Debian 12 packages the tool needs: to build and run it (--demo), or, by
# default, also to run every test (the TDS client, Xvfb, the MinGW-w64 compiler and Wine).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-odbc
  libsqlite3-dev libsodium-dev libbenchmark-dev
  unixodbc-dev tdsodbc
  fonts-wqy-microhei
)
if [ "${1:-}" != "--demo" ]; then
  packages+=(freetds-bin xvfb xauth mingw-w64 wine64)
fi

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
