#!/usr/bin/env bash
# Lays out an installation folder of the window program from a Windows build:
#   install-layout.sh BUILD_DIR DEST
# Vantrel.exe, the simulated phone's libusb0.dll beside it, the language files and the
# RAM loader Default.ldr of the fixture generator. Needs the Wine prefix set (gui_prefix).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
dest="$2"
mkdir -p "$dest"
cp "$build/ui/Vantrel.exe" "$dest/"
cp "$build/sim-usb/libusb0.dll" "$dest/"
cp "$root"/lang/*.lng "$dest/"
# The loader from the fixture generator, run under the Wine prefix set up by the caller.
if [ ! -f "$dest/Default.ldr" ]; then
    wine "$build/tests/support/vantrel-fixture.exe" --groups "" "$(winepath -w "$dest")" >/dev/null
fi
