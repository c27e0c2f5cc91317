#!/usr/bin/env bash
# Window benchmark: an update of the full 66 MB image set against the simulated phone at
# full-speed USB pace, once in the window program under Wine (answer times of the window,
# the job's wall time) and once from the command line natively (whole-process wall time).
#   bench/gui/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/jobs.sh
. scripts/lib/gui.sh
runs="${1:-3}"

native=build/native
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" -j"$jobs_parallel" --target vantrel vantrel_sim_so vantrel-fixture

build=$gui_buildDir
gui_build
cmake --build "$build" -j"$jobs_parallel" --target vantrel_gui_bench

work="$PWD/$build/bench-work"
install="$PWD/$build/bench-install"
rm -rf "$work" "$install"
mkdir -p "$work"
# The image set of all eight groups at catalogue size, and the superfile built from it.
"$native/tests/support/vantrel-fixture" "$work"
LD_LIBRARY_PATH="$PWD/$native/sim-usb" "$native/cli/vantrel" --install-dir "$work" \
    --work-dir "$work" build "$work/full.sbf" >/dev/null
ls -l "$work/full.sbf"

# The display first: a Wine server started without one (by the prefix set-up or the
# fixture run below) would keep a desktop that shows no window.
gui_display
gui_prefix "$PWD/$build/wineprefix-bench"
bash scripts/lib/install-layout.sh "$build" "$install"
export VANTREL_GUI_INSTALL="$(winepath -w "$install")"
export VANTREL_GUI_SCRATCH="$(winepath -w "$work")"
for i in $(seq 1 "$runs"); do
    echo "window run $i:"
    wine "$build/tests/gui/vantrel_gui_bench.exe" "$(winepath -w "$work/full.sbf")"
done

cli_work="$work/cli"
for i in $(seq 1 "$runs"); do
    rm -rf "$cli_work"
    mkdir -p "$cli_work"
    cp "$work/Default.ldr" "$cli_work/"
    start=$(date +%s.%N)
    VANTREL_SIM_SET="usb-delay on;after-close stay" LD_LIBRARY_PATH="$PWD/$native/sim-usb" \
        "$native/cli/vantrel" --install-dir "$cli_work" --work-dir "$cli_work" \
        update "$work/full.sbf" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" -v i="$i" 'BEGIN { printf "command-line run %s: %.3f s\n", i, b - a }'
done
