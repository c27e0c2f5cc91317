#!/usr/bin/env bash
# Window tests: builds Vantrel.exe, the simulated phone's libusb0.dll and the test driver
# for Windows, and runs the driver under Wine on a virtual display against the program.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/gui/wine_env.sh

build=build/gui
gui_build "$build" -DVANTREL_GUI_TESTS=ON
cmake --build "$build" -j2 --target vantrel_gui_tests

install="$PWD/$build/gui-install"
scratch="$PWD/$build/gui-scratch"
rm -rf "$install" "$scratch"
mkdir -p "$scratch"
gui_prefix "$PWD/$build/wineprefix"
bash tests/gui/install_layout.sh "$build" "$install"

gui_display
export VANTREL_GUI_INSTALL="$(winepath -w "$install")"
export VANTREL_GUI_SCRATCH="$(winepath -w "$scratch")"
# A server started outside ctest, so that none is left holding the test's output open.
wineserver -p >/dev/null 2>&1 || true
ctest --test-dir "$build" -L gui --output-on-failure --timeout 900 </dev/null
