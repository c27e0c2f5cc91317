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
vantrel=$build/cli/vantrel
fixture=$build/tests/support/vantrel-fixture
for tool in "$vantrel" "$fixture"; do
    [ -x "$tool" ] || { echo "missing $tool: build the targets vantrel and vantrel-fixture" >&2; exit 1; }
done
for tool in srec_cat objcopy /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export VANTREL_SETTINGS="$data/settings"
set_dir="$data/set"
mkdir -p "$set_dir" "$data/out"

echo "Generating the image set and its flash files in $data ..."
"$fixture" "$set_dir"
"$vantrel" --install-dir "$set_dir" build "$data/set.sbf" >/dev/null
# The SHX form: each image (loader first, then the groups in file order) as S3 records
# ended by S7, made by objcopy; the SHX file is the same records behind "P2K Superfile".
: >"$data/set.srec"
while read -r line; do
    address=${line%$'\r'}
    image="$set_dir/$(printf '%08X' "0x$address").smg"
    objcopy -I binary -O srec --srec-forceS3 --change-addresses="0x$address" "$image" "$data/one.srec"
    grep -v '^S0' "$data/one.srec" >>"$data/set.srec"
done < <("$vantrel" --work-dir "$data/out" split "$data/set.sbf" >/dev/null && cat "$data/out/CodeGroups.dat")
{ printf 'P2K Superfile'; cat "$data/set.srec"; } >"$data/set.shx"
# The peers stop at the first S7, so they get the same S3 records with one S7 at the end.
{ grep -v '^S7' "$data/set.srec"; grep '^S7' "$data/set.srec" | tail -1; } >"$data/peer.srec"
ls -l "$data/set.sbf" "$data/set.shx" "$data/peer.srec"

# Runs a command RUNS times after one warm-up; prints "median_seconds median_peak_kb".
measure() {
    local times=() peaks=() i line
    "$@" >/dev/null 2>&1
    for ((i = 0; i < runs; i++)); do
        line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1)
        times+=("${line% *}")
        peaks+=("${line#* }")
    done
    printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")" \
        "$(printf '%s\n' "${peaks[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")"
}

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
        "$(awk -v a="${ours% *}" -v b="${peer% *}" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
}

echo
echo "median of $runs runs: wall time, peak memory; ratio = ours / peer"
report "shx split vs srec_cat" "$vantrel" --work-dir "$data/out" split "$data/set.shx" \
    --vs srec_cat "$data/peer.srec" -motorola -o "$data/peer.bin" -binary
report "shx split vs objcopy" "$vantrel" --work-dir "$data/out" split "$data/set.shx" \
    --vs objcopy -I srec -O binary "$data/peer.srec" "$data/peer.bin"
report "sbf split vs cp" "$vantrel" --work-dir "$data/out" split "$data/set.sbf" \
    --vs cp "$data/set.sbf" "$data/peer.sbf"
report "sbf build vs cp" "$vantrel" --install-dir "$set_dir" build "$data/built.sbf" \
    --vs cp "$data/set.sbf" "$data/peer.sbf"
