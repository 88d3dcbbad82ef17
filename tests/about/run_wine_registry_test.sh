#!/bin/sh
# Cross-compiles the Windows registry reader, file test and program start with MinGW-w64 and
# runs their test under Wine in a fresh, throw-away prefix, headless.
#
# Usage: run_wine_registry_test.sh ABOUT_SOURCE_DIR WORK_DIR
# Environment: MINGW_CXX (default x86_64-w64-mingw32-g++), WINE (default: wine64 on the PATH,
# else Debian's /usr/lib/wine/wine64), WINE_TIMEOUT in seconds (default 120).
set -eu

about=$(cd "$1" && pwd)
work=$2
tests=$(cd "$(dirname "$0")" && pwd)
cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++}
wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
limit=${WINE_TIMEOUT:-120}

mkdir -p "$work/with blank"
flags="-std=c++17 -O1 -Wall -Wextra -Werror -static -municode"
$cxx $flags -I"$about/registry" -I"$about/win32" -o "$work/wine_registry_test.exe" \
    "$tests/wine_registry_test.cpp" "$about/registry/getkeyvalue.cpp" \
    "$about/registry/win32registry.cpp" "$about/win32/win32shell.cpp" -ladvapi32
$cxx -std=c++17 -O1 -Wall -Wextra -Werror -static -o "$work/with blank/marker.exe" \
    "$tests/wine_marker.cpp"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/ferrowyn-wine.XXXXXX")
# The prefix's own wineserver goes with it, so that nothing outlives the test.
cleanup() {
    WINEPREFIX=$prefix "$(dirname "$wine")/wineserver" -k 2>/dev/null \
        || WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT INT TERM

# Wine reaches the host's files through drive Z:.
marker="Z:$(printf '%s' "$(cd "$work/with blank" && pwd)/marker.exe" | tr '/' '\\')"

status=0
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
    timeout --kill-after=10 "$limit" "$wine" "$work/wine_registry_test.exe" "$marker" \
    2>"$work/wine-stderr.txt" || status=$?
if [ "$status" -ne 0 ]; then
    echo "wine_registry_test failed with status $status; Wine said:" >&2
    cat "$work/wine-stderr.txt" >&2
fi
exit "$status"
