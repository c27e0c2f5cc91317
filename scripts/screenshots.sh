#!/usr/bin/env bash
# Renders the screenshots of the README: the update panel after an update, the backup panel
# during a read-out, the Options and the About dialog, each against the simulated phone
# under Wine on a virtual display. Writes docs/screenshots/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/gui.sh

build=$gui_buildDir
gui_build
cmake --build "$build" -j2 --target vantrel_gui_pose
install="$PWD/$build/shot-install"
scratch="$PWD/$build/shot-scratch"
rm -rf "$install" "$scratch"
mkdir -p "$scratch" docs/screenshots
# The display first: a Wine server started without one (by the prefix set-up or the
# fixture run below) would keep a desktop that shows no window.
gui_display
gui_prefix "$PWD/$build/wineprefix-shots"
bash scripts/lib/install-layout.sh "$build" "$install"
cp "$build/tests/gui/vantrel_gui_pose.exe" "$install/"

export VANTREL_GUI_INSTALL="$(winepath -w "$install")"
# The program's folder in the pictures: C:\Program Files\Vantrel of the prefix.
export VANTREL_GUI_SCRATCH='C:\Program Files'

# Wine's own desktop window draws the title bars that a bare X server has no manager for.
width=700
height=560
for state in update backup options about; do
    ready="$scratch/$state.ready"
    done_file="$scratch/$state.done"
    wine explorer "/desktop=Vantrel,${width}x${height}" "$install/vantrel_gui_pose.exe" "$state" \
        "$(winepath -w "$ready")" "$(winepath -w "$done_file")" &
    pose=$!
    for _ in $(seq 1 900); do
        [ -s "$ready" ] && break
        sleep 0.2
    done
    # The desktop window sits at the screen's origin, so its coordinates are the screen's.
    geometry="$(cat "$ready" 2>/dev/null || true)"
    [ -n "$geometry" ] || geometry="${width}x${height}+0+0"
    import -window root -crop "$geometry" +repage "docs/screenshots/$state.png"
    touch "$done_file"
    wait "$pose" || echo "warning: the $state pose did not reach its state" >&2
    echo "docs/screenshots/$state.png"
done
