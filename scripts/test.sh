#!/usr/bin/env bash
# Builds and runs every test: the native build, the sanitizer builds and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Cheap source checks first.
for check in scripts/check-layers.sh scripts/check-format.sh; do
    echo "== $check"
    bash "$check"
done

# VANTREL_GUI_TESTS=0 leaves out the window tests (they need Xvfb and take a few minutes);
# VANTREL_USBSTACK_TESTS=0 the real USB stack in a guest (about two minutes).
# The page's tests follow the native ones: they use the native program to make their fixture.
parts=(scripts/test-native.sh scripts/test-web.sh)
[ "${VANTREL_USBSTACK_TESTS:-1}" = 1 ] && [ "$(uname -s)" = Linux ] && parts+=(scripts/test-usbstack.sh)
parts+=(scripts/test-sanitizers.sh scripts/test-windows.sh scripts/test-packages.sh)
[ "${VANTREL_GUI_TESTS:-1}" = 1 ] && parts+=(scripts/test-gui.sh)
# The fuzz targets last, a minute each (VANTREL_FUZZ_SECONDS to change it).
parts+=(scripts/fuzz.sh)
for part in "${parts[@]}"; do
    echo "== $part"
    began=$SECONDS
    bash "$part"
    echo "== $part: $((SECONDS - began)) s"
done
