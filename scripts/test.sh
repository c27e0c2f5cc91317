#!/usr/bin/env bash
# Builds and runs every test: the native build, the sanitizer builds and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

for part in scripts/test-native.sh scripts/test-sanitizers.sh scripts/test-windows.sh scripts/test-gui.sh; do
    if [ -f "$part" ]; then
        echo "== $part"
        bash "$part"
    fi
done
