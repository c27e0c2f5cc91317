#!/usr/bin/env bash
# Builds the native program and runs the demo: a superfile is built from generated
# read-out images, listed, and split back; every image must come back byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j"$(nproc)" --target vantrel vantrel-fixture

bin=build/native
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
install="$demo/install"
split="$demo/split"
mkdir -p "$install" "$split"
# The demo runs with a settings file of its own, never the user's.
export VANTREL_SETTINGS="$demo/settings"
vantrel() { "$bin/cli/vantrel" --install-dir "$install" "$@"; }

echo "== 1. Generate Default.ldr and the eight code-group images (1/64 of their real size)"
"$bin/tests/support/vantrel-fixture" --scale 64 "$install"
ls -l "$install"

echo
echo "== 2. vantrel build: join the loader and the images into backup.sbf"
vantrel build "$demo/backup.sbf"

echo
echo "== 3. vantrel info: the records of backup.sbf and their check values"
vantrel info "$demo/backup.sbf"

echo
echo "== 4. vantrel split: back into an image set in a second folder"
vantrel --work-dir "$split" split "$demo/backup.sbf"

echo
echo "== 5. Compare every image with what went in"
failed=0
for image in "$install"/*.smg; do
    name=$(basename "$image")
    if cmp -s "$image" "$split/$name"; then
        echo "  same   $name ($(stat -c %s "$image") bytes)"
    else
        echo "  DIFFER $name"
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "Demo FAILED: an image did not come back unchanged"
    exit 1
fi
echo "Demo passed: every image came back byte for byte."
