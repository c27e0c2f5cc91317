#!/usr/bin/env bash
# The page against the native program, medians of RUNS runs (default 3):
#  1. an update of the 1/16 image set on the simulated phone with the full-speed USB delay
#     model, block size 8192, read-back on: wall from Start to done against the model's floor
#     for the same transfers (the page: the fake phone's count; the same frames natively).
#  2. the file check and the split of the full 66 MB superfile: inside the page (the file
#     already in the page's memory) against `vantrel verify` + `vantrel split`.
# Usage: bench/web/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/jobs.sh
runs=${1:-3}
out=${VANTREL_WEB_OUT:-build/web}
VANTREL_WEB_OUT=$out VANTREL_WEB_BUILD_ONLY=1 bash scripts/test-web.sh
cmake --build build/native -j"$jobs_parallel" --target vantrel vantrel-fixture vantrel_sim_so >/dev/null

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/install" "$dir/full" "$dir/small" "$dir/work" "$dir/split"
cp lang/LangEn.lng "$dir/install/"
export VANTREL_SETTINGS="$dir/settings"
vantrel() { build/native/cli/vantrel --install-dir "$dir/install" --language LangEn.lng "$@"; }
build/native/tests/support/vantrel-fixture --scale 1 "$dir/full" >/dev/null
build/native/tests/support/vantrel-fixture --scale 16 "$dir/small" >/dev/null
mv "$dir/full/Default.ldr" "$dir/install/"
vantrel --work-dir "$dir/full" build "$dir/full.sbf" >/dev/null
vantrel --work-dir "$dir/small" build "$dir/small.sbf" >/dev/null

node bench/web/bench.js "$out/dist" "$out/test/simphone.js" "$dir/small.sbf" "$dir/full.sbf" "$runs" >"$dir/page.jsonl"

# The native program: the same update on the simulated phone library, and check + split.
native_update() {
    LD_LIBRARY_PATH="$PWD/build/native/sim-usb" VANTREL_SIM_SET="usb-delay on" \
        VANTREL_SIM_STATE="$dir/phone.state" vantrel --work-dir "$dir/work" --block-size 8192 --wait 0 \
        -q update "$dir/small.sbf" >/dev/null
}
: >"$dir/native.txt"
for _ in $(seq "$runs"); do
    a=$(date +%s%N); native_update; b=$(date +%s%N)
    vantrel -q verify "$dir/full.sbf" >/dev/null; c=$(date +%s%N)
    rm -rf "$dir/split"/*; vantrel --work-dir "$dir/split" -q split "$dir/full.sbf" >/dev/null; d=$(date +%s%N)
    echo "$(((b - a) / 1000000)) $(((c - b) / 1000000)) $(((d - c) / 1000000))" >>"$dir/native.txt"
done

python3 - "$dir/page.jsonl" "$dir/native.txt" <<'PY'
import json, statistics, sys
page = [json.loads(l) for l in open(sys.argv[1])]
native = [list(map(int, l.split())) for l in open(sys.argv[2])]
med = statistics.median
up = [p for p in page if p["what"] == "update"]
cs = [p for p in page if p["what"] == "check+split"]
assert all(p["state"] == "done" for p in up), "an update in the page did not end done"
floor = med(p["floorMs"] for p in up)
pw, nw = med(p["wallMs"] for p in up), med(n[0] for n in native)
print(f"update 1/16 set, full-speed model: floor {floor/1000:.3f} s")
print(f"  page   wall {pw/1000:.3f} s  wall/floor {pw/floor:.3f}")
print(f"  native wall {nw/1000:.3f} s  wall/floor {nw/floor:.3f}")
pc, ps = med(p["checkMs"] for p in cs), med(p["splitMs"] for p in cs)
nc, ns = med(n[1] for n in native), med(n[2] for n in native)
print(f"check + split of the 66 MB superfile (medians of {len(cs)})")
print(f"  page   check {pc/1000:.3f} s  split {ps/1000:.3f} s  total {(pc+ps)/1000:.3f} s")
print(f"  native check {nc/1000:.3f} s  split {ns/1000:.3f} s  total {(nc+ns)/1000:.3f} s  page/native {(pc+ps)/(nc+ns):.2f}")
PY
