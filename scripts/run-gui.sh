#!/usr/bin/env bash
# Builds the window program and runs it under Wine against the simulated phone, on the
# user's display ($DISPLAY) or, without one, on a virtual display.
#   scripts/run-gui.sh [simulated-phone directives, ';'-separated]
# e.g. scripts/run-gui.sh "usb-delay on"  or  scripts/run-gui.sh "attached no;plug-at 5000"
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/gui.sh

build=$gui_buildDir
gui_build
install="$PWD/$build/run-install"
gui_prefix "$PWD/$build/wineprefix-run"
bash scripts/lib/install-layout.sh "$build" "$install"

gui_display own
gui_settings "$(winepath -w "$install")"
export VANTREL_SIM_STATE="$(winepath -w "$install/phone.state")"
export VANTREL_SIM_SET="${1:-}"
echo "Vantrel runs on display $DISPLAY from $install"
cd "$install"
wine Vantrel.exe
