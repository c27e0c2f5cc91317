#!/usr/bin/env bash
# Builds the native program and runs the main job on the simulated phone: a superfile is
# written into the phone with `vantrel update`, read back with `vantrel backup`, and the
# backup is split to show that every code group came back byte for byte.
# VANTREL_DEMO_SCALE=N divides the image sizes by N (default 1: the full 66 MB set).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh
bash scripts/setup.sh
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j"$jobs_parallel" --target vantrel vantrel-fixture vantrel_sim_so

bin=build/native
scale=${VANTREL_DEMO_SCALE:-1}
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
install="$demo/install" images="$demo/images" work="$demo/work" check="$demo/check"
mkdir -p "$install" "$images" "$work" "$check"
cp lang/LangEn.lng "$install/"

# A settings file of its own, never the user's; the simulated phone in place of the USB
# library, with its memory in a state file and every frame in a wire log.
export VANTREL_SETTINGS="$demo/settings"
export LD_LIBRARY_PATH="$PWD/$bin/sim-usb"
export VANTREL_SIM_STATE="$demo/phone.state"
export VANTREL_SIM_LOG="$demo/wire.log"
vantrel() { "$bin/cli/vantrel" --install-dir "$install" --language LangEn.lng "$@"; }
sent() { grep -c " >> $1 " "$VANTREL_SIM_LOG" || true; }
# The jobs' log and status lines, without the one-line-per-percent progress.
quiet() { grep -Ev '^([^:]+: )?[0-9]+%$' || true; }
millis() { echo $(($(date +%s%N) / 1000000)); }

echo "== 1. Generate Default.ldr and the eight code-group images (1/$scale of their real size)"
"$bin/tests/support/vantrel-fixture" --scale "$scale" "$images"
mv "$images/Default.ldr" "$install/"
ls -l "$install" "$images"

echo
echo "== 2. Build flash.sbf from them and list its records"
vantrel --work-dir "$images" build "$demo/flash.sbf"
vantrel info "$demo/flash.sbf"

echo
echo "== 3. vantrel update flash.sbf on the simulated phone (block size 8192)"
start=$(millis)
vantrel --work-dir "$work" --block-size 8192 update "$demo/flash.sbf" | quiet
echo "   took $(($(millis) - start)) ms; sent ADDR $(sent ADDR), BIN $(sent BIN), ERASE $(sent ERASE), RESTART $(sent RESTART)"
left=$(find "$work" -name '*.smg' ! -name header.smg | wc -l)
[ -e "$work/CodeGroups.dat" ] && left=$((left + 1))
echo "   work files left of the image set: $left"
[ "$left" -eq 0 ] || { echo "Demo FAILED: the image set was not removed"; exit 1; }

echo
echo "== 4. vantrel backup backup.sbf of all eight code groups"
: >"$VANTREL_SIM_LOG"
start=$(millis)
vantrel --work-dir "$work" backup "$demo/backup.sbf" | quiet
echo "   took $(($(millis) - start)) ms; sent READ $(sent READ), POWER_DOWN $(sent POWER_DOWN)"
vantrel info "$demo/backup.sbf"

echo
echo "== 5. Split the backup and compare every code group with what the update wrote"
vantrel --work-dir "$check" split "$demo/backup.sbf" >/dev/null
failed=0
for image in "$images"/*.smg; do
    [ "$(basename "$image")" = 08000000.smg ] && continue
    name=$(basename "$image")
    size=$(stat -c %s "$image")
    # A read-out covers the group's whole range in 1024-byte steps: the written bytes
    # come first, the rest is memory the update left erased.
    if cmp -s -n "$size" "$image" "$check/$name"; then
        echo "  same   $name ($size bytes written, $(stat -c %s "$check/$name") read back)"
    else
        echo "  DIFFER $name"
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "Demo FAILED: a code group did not come back unchanged"
    exit 1
fi
echo "Demo passed: the update wrote every image and the backup read each back byte for byte."
