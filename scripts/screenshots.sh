#!/usr/bin/env bash
# Renders the screenshots of the README: the update panel after an update, the backup panel
# during a read-out, the Options and the About dialog, each against the simulated phone
# under Wine on a virtual display at 96 DPI, and the backup panel again at 120 DPI.
# Writes docs/screenshots/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh
. scripts/lib/gui.sh

build=$gui_buildDir
gui_build
cmake --build "$build" -j"$jobs_parallel" --target vantrel_gui_pose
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

# The prefix's display resolution (Wine reads it when its server starts).
set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
}

# Wine's own desktop window draws the title bars that a bare X server has no manager for.
# Each shot: STATE:DPI; the pictures at 96 DPI keep the state's name.
for shot in update:96 backup:96 options:96 about:96 backup:120; do
    state="${shot%%:*}"
    dpi="${shot##*:}"
    name="$state"
    [ "$dpi" = 96 ] || name="$state-${dpi}dpi"
    set_dpi "$dpi"
    width=$((700 * dpi / 96))
    height=$((560 * dpi / 96))
    ready="$scratch/$name.ready"
    done_file="$scratch/$name.done"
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
    import -window root -crop "$geometry" +repage "docs/screenshots/$name.png"
    touch "$done_file"
    wait "$pose" || echo "warning: the $state pose at $dpi DPI did not reach its state" >&2
    echo "docs/screenshots/$name.png"
done
set_dpi 96
