#!/usr/bin/env bash
# Link benchmarks on the simulated phone, whole-process figures as medians of RUNS runs:
#  1. no delay: the CPU time (user + system) of `vantrel update` and `vantrel backup` over
#     the full 66 MB image set, per MB. The simulated phone runs inside the vantrel
#     process, so its own work is counted too: the figure is an upper bound.
#  2. the full-speed USB delay model on: the wall time of an update of a smaller set and
#     of a backup of five groups, against the model's floor for the same frames (each
#     bulk transfer whole 1 ms frames, at least one, 19 packets of 64 bytes per frame),
#     summed from the wire log of a run.
# Usage: bench/link/bench_link.sh [RUNS]   (default 5; needs python3)
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/jobs.sh
runs=${1:-5}
build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs_parallel" --target vantrel vantrel-fixture vantrel_sim_so >/dev/null

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/install" "$dir/full" "$dir/small" "$dir/work"
export VANTREL_SETTINGS="$dir/settings"
export LD_LIBRARY_PATH="$PWD/$build/sim-usb"
export VANTREL_SIM_STATE="$dir/phone.state"
unset VANTREL_SIM_LOG VANTREL_SIM_SET VANTREL_SIM_SCENARIO
cp lang/LangEn.lng "$dir/install/"
vantrel() { "$build/cli/vantrel" --install-dir "$dir/install" --language LangEn.lng "$@"; }

"$build/tests/support/vantrel-fixture" --scale 1 "$dir/full" >/dev/null
"$build/tests/support/vantrel-fixture" --scale 16 "$dir/small" >/dev/null
mv "$dir/full/Default.ldr" "$dir/install/"
vantrel --work-dir "$dir/full" build "$dir/full.sbf" >/dev/null
vantrel --work-dir "$dir/small" build "$dir/small.sbf" >/dev/null
setBytes=$(stat -c %s "$dir"/full/*.smg | awk '{s += $1} END {print s}')

# Median wall, user+system seconds of RUNS runs of a command (its output discarded).
measure() {
    python3 - "$runs" "$@" <<'PY'
import os, statistics, subprocess, sys, time
runs = int(sys.argv[1]); cmd = sys.argv[2:]
walls, cpus = [], []
for _ in range(runs):
    before = os.times()
    start = time.monotonic()
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    walls.append(time.monotonic() - start)
    after = os.times()
    cpus.append((after.children_user - before.children_user) +
                (after.children_system - before.children_system))
    if done.returncode != 0:
        sys.exit("failed: " + " ".join(cmd))
print(f"{statistics.median(walls):.3f} {statistics.median(cpus):.3f}")
PY
}
# The delay model's floor in seconds for the frames of a wire log.
floor() {
    awk '$2 == ">>" || $2 == "<<" { p = int(($4 + 63) / 64); f = int((p + 18) / 19);
                                     if (f < 1) f = 1; ms += f } END { printf "%.3f", ms / 1000 }' "$1"
}
report() { # name wall cpu floor megabytes
    awk -v n="$1" -v w="$2" -v c="$3" -v f="$4" -v mb="$5" 'BEGIN {
        printf "%-26s wall %8.3f s  cpu %7.3f s  cpu/MB %6.4f s  floor %8.3f s  cpu/floor %6.3f%%  wall/floor %6.3f\n",
               n, w, c, c / mb, f, 100 * c / f, w / f }'
}

fullMb=$(awk -v b="$setBytes" 'BEGIN { print b / 1048576 }')
echo "image set: $setBytes bytes ($fullMb MiB), runs: $runs, medians"

# Floors from one logged run of each command.
# Prints the floor and the MiB read by READ.
# Each run gets a log of its own: the caller reads the line while this subshell may still
# be running, so nothing may follow the echo.
logged() {
    local log
    log=$(mktemp "$dir/wire.XXXXXX")
    VANTREL_SIM_LOG="$log" "$@" >/dev/null 2>&1
    echo "$(floor "$log") $(grep -c ' >> READ ' "$log" | awk '{print $1 / 1024}')"
}
read -r fUpdate _ < <(logged vantrel --work-dir "$dir/work" update "$dir/full.sbf")
read -r fBackup readMb < <(logged vantrel --work-dir "$dir/work" backup "$dir/out.sbf")
read -r w c < <(measure "$build/cli/vantrel" --install-dir "$dir/install" --language LangEn.lng \
    --work-dir "$dir/work" update "$dir/full.sbf")
report "update, no delay" "$w" "$c" "$fUpdate" "$fullMb"
read -r w c < <(measure "$build/cli/vantrel" --install-dir "$dir/install" --language LangEn.lng \
    --work-dir "$dir/work" backup "$dir/out.sbf")
report "backup, no delay" "$w" "$c" "$fBackup" "$readMb"

export VANTREL_SIM_SET="usb-delay on"
smallMb=$(stat -c %s "$dir"/small/*.smg | awk '{s += $1} END {print s / 1048576}')
groups=4,8,15,17,18
read -r fUpdate _ < <(logged vantrel --work-dir "$dir/work" update "$dir/small.sbf")
read -r fBackup readMb < <(logged vantrel --work-dir "$dir/work" backup "$dir/out.sbf" --groups "$groups")
read -r w c < <(measure "$build/cli/vantrel" --install-dir "$dir/install" --language LangEn.lng \
    --work-dir "$dir/work" update "$dir/small.sbf")
report "update 1/16 set, delay" "$w" "$c" "$fUpdate" "$smallMb"
read -r w c < <(measure "$build/cli/vantrel" --install-dir "$dir/install" --language LangEn.lng \
    --work-dir "$dir/work" backup "$dir/out.sbf" --groups "$groups")
report "backup $groups, delay" "$w" "$c" "$fBackup" "$readMb"
