#!/usr/bin/env bash
# Lays out an installation folder of the window program from a Windows build:
#   install_layout.sh BUILD_DIR DEST
# Vantrel.exe, the simulated phone's libusb0.dll beside it, the language files and a
# RAM loader Default.ldr (a fixture: the simulated phone runs any loader it is given).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
dest="$2"
mkdir -p "$dest"
cp "$build/ui/Vantrel.exe" "$dest/"
cp "$build/sim-usb/libusb0.dll" "$dest/"
cp "$root"/lang/*.lng "$dest/"
if [ ! -f "$dest/Default.ldr" ]; then
    python3 - "$dest/Default.ldr" <<'PY'
import sys
# 16 KiB; bytes 256..399 are the loader group table that the builder edits.
data = bytearray((i * 37 + (i >> 8)) & 0xFF for i in range(16384))
data[256:400] = bytes(range(144))
open(sys.argv[1], "wb").write(data)
PY
fi
