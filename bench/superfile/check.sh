#!/usr/bin/env bash
# Benchmark of the file check on one full-size image set (the eight code groups at
# catalogue sizes, about 66 MB as a superfile and about 200 MB as an SHX file):
#   vantrel verify X   against vantrel split X (the check may take at most twice as long)
#                      and srec_info on the same S-records (a reader that looks at them all)
# Each is run RUNS times (default 5) after one warm-up; the median wall time and the median
# peak memory (from /usr/bin/time -v) are printed, with the ratios.
# Usage: bench/superfile/check.sh [BUILD_DIR] [RUNS]   (BUILD_DIR default build/native)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/native}
runs=${2:-5}
vantrel=$build/cli/vantrel
fixture=$build/tests/support/vantrel-fixture
for tool in "$vantrel" "$fixture"; do
    [ -x "$tool" ] || { echo "missing $tool: build the targets vantrel and vantrel-fixture" >&2; exit 1; }
done
for tool in srec_info objcopy /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export VANTREL_SETTINGS="$data/settings"
set_dir="$data/set"
mkdir -p "$set_dir" "$data/out"

echo "Generating the image set and its flash files in $data ..."
"$fixture" "$set_dir"
"$vantrel" --install-dir "$set_dir" --work-dir "$set_dir" build "$data/set.sbf" >/dev/null
# The SHX form as another tool writes it: each image as S3 records ended by S7, by objcopy,
# behind "P2K Superfile".
: >"$data/set.srec"
while read -r line; do
    address=${line%$'\r'}
    image="$set_dir/$(printf '%08X' "0x$address").smg"
    objcopy -I binary -O srec --srec-forceS3 --change-addresses="0x$address" "$image" "$data/one.srec"
    grep -v '^S0' "$data/one.srec" >>"$data/set.srec"
done < <("$vantrel" --work-dir "$data/out" split "$data/set.sbf" >/dev/null && cat "$data/out/CodeGroups.dat")
{ printf 'P2K Superfile\n'; cat "$data/set.srec"; } >"$data/set.shx"
ls -l "$data/set.sbf" "$data/set.shx"
"$vantrel" verify "$data/set.sbf" | tail -1
"$vantrel" verify "$data/set.shx" | tail -1

# Runs a command RUNS times after one warm-up; prints "median_seconds median_peak_kb".
measure() {
    local times=() peaks=() i line
    "$@" >/dev/null 2>&1 || true
    for ((i = 0; i < runs; i++)); do
        line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1)
        times+=("${line% *}")
        peaks+=("${line#* }")
    done
    printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")" \
        "$(printf '%s\n' "${peaks[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo
echo "median of $runs runs: wall time, peak memory; ratios = check / peer"
for kind in sbf shx; do
    file="$data/set.$kind"
    check=$(measure "$vantrel" verify "$file")
    split=$(measure "$vantrel" --work-dir "$data/out" split "$file")
    if [ "$kind" = shx ]; then
        info=$(measure srec_info "$data/set.srec")
    else
        info=$(measure srec_info "$file" -binary)
    fi
    printf '%s  check %6ss %7s KB | split %6ss %7s KB | srec_info %6ss %7s KB | time check/split %s, check/srec_info %s\n' \
        "$kind" "${check% *}" "${check#* }" "${split% *}" "${split#* }" "${info% *}" "${info#* }" \
        "$(ratio "${check% *}" "${split% *}")" "$(ratio "${check% *}" "${info% *}")"
done
