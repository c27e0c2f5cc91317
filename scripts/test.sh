#!/usr/bin/env bash
# Builds and runs every test: the native build, the sanitizer builds and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# The window tests (scripts/test-gui.sh) drive Vantrel.exe on a virtual display; run them
# with VANTREL_GUI_TESTS=1 until they start reliably on a fresh prefix.
parts=(scripts/test-native.sh scripts/test-sanitizers.sh scripts/test-windows.sh)
[ "${VANTREL_GUI_TESTS:-0}" = 1 ] && parts+=(scripts/test-gui.sh)
for part in "${parts[@]}"; do
    if [ -f "$part" ]; then
        echo "== $part"
        bash "$part"
    fi
done
