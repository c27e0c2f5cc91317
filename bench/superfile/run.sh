#!/usr/bin/env bash
# Benchmarks of the superfile commands on one full-size image set (the eight code groups
# at catalogue sizes, about 66 MB):
#   vantrel split X.shx   against srec_cat and objcopy converting the same S3 records
#                         into one binary (both write the 128 MB gap below the code
#                         groups as a hole, not as bytes)
#   vantrel split X.sbf   against cp of the same file
#   vantrel build X.sbf   against cp of the same bytes
# Each is run RUNS times (default 5); the median wall time and the median peak memory
# (from /usr/bin/time -v) are printed, with the ratio against the peer.
# Usage: bench/superfile/run.sh [BUILD_DIR] [RUNS]   (BUILD_DIR default build/native)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/native}
runs=${2:-5}
. bench/superfile/common.sh srec_cat
# The peers stop at the first S7, so they get the same S3 records with one S7 at the end.
{ grep -v '^S7' "$data/set.srec"; grep '^S7' "$data/set.srec" | tail -1; } >"$data/peer.srec"
ls -l "$data/set.sbf" "$data/set.shx" "$data/peer.srec"

report() { # name, our command vs peer command
    local name=$1 ours peer
    shift
    local split_at
    for ((split_at = 1; split_at <= $#; split_at++)); do
        [ "${!split_at}" = "--vs" ] && break
    done
    local a=("${@:1:split_at-1}") b=("${@:split_at+1}")
    ours=$(measure "${a[@]}")
    peer=$(measure "${b[@]}")
    printf '%-34s %8ss %8s KB | peer %8ss %8s KB | ratio %s\n' "$name" "${ours% *}" "${ours#* }" \
        "${peer% *}" "${peer#* }" \
        "$(ratio "${ours% *}" "${peer% *}")"
}

echo
echo "median of $runs runs: wall time, peak memory; ratio = ours / peer"
report "shx split vs srec_cat" "$vantrel" --work-dir "$data/out" split "$data/set.shx" \
    --vs srec_cat "$data/peer.srec" -motorola -o "$data/peer.bin" -binary
report "shx split vs objcopy" "$vantrel" --work-dir "$data/out" split "$data/set.shx" \
    --vs objcopy -I srec -O binary "$data/peer.srec" "$data/peer.bin"
report "sbf split vs cp" "$vantrel" --work-dir "$data/out" split "$data/set.sbf" \
    --vs cp "$data/set.sbf" "$data/peer.sbf"
report "sbf build vs cp" "$vantrel" --install-dir "$set_dir" --work-dir "$set_dir" build --force "$data/built.sbf" \
    --vs cp "$data/set.sbf" "$data/peer.sbf"
