#!/usr/bin/env bash
# Window tests: builds Vantrel.exe, the simulated phone's libusb0.dll and the test driver
# for Windows, and runs the driver under Wine on a virtual display against the program.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh
. scripts/lib/gui.sh

build=$gui_buildDir
gui_build -DVANTREL_GUI_TESTS=ON
cmake --build "$build" -j"$jobs_parallel" --target gui_test

install="$PWD/$build/gui-install"
scratch="$PWD/$build/gui-scratch"
rm -rf "$install" "$scratch"
mkdir -p "$scratch"
# The display first: a Wine server started without one (by the prefix set-up or the
# fixture run below) would keep a desktop that shows no window.
gui_display
gui_prefix "$PWD/$build/wineprefix-gui"
bash scripts/lib/install-layout.sh "$build" "$install"

# Wine's drive Z: is the root folder: form the Windows paths without asking a Wine server.
windows_path() { local p="$1"; printf 'Z:%s' "${p//\//\\}"; }
export VANTREL_GUI_INSTALL="$(windows_path "$install")"
export VANTREL_GUI_SCRATCH="$(windows_path "$scratch")"
# A server started outside ctest, so that none is left holding the test's output open.
wineserver -p >/dev/null 2>&1 || true
ctest --test-dir "$build" -L gui --output-on-failure --timeout 900 </dev/null
