#!/usr/bin/env bash
# Builds the Windows button tests and runs them under Wine on a virtual display.
# BUILD_DIR (default build-win) is shared with the other Windows test scripts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-win}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target buttons_tests

export WINEPREFIX="$PWD/$build/wineprefix-buttons"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
status=0
# A new prefix has Wine's built-in visual style on, which the themed paint tests need.
(cd "$build" && xvfb-run -a ctest --output-on-failure -R '^buttons_') || status=$?
wineserver -k 2>/dev/null || true
exit $status
