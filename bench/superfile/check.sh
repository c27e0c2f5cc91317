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
. bench/superfile/common.sh srec_info
ls -l "$data/set.sbf" "$data/set.shx"
"$vantrel" verify "$data/set.sbf" | tail -1
"$vantrel" verify "$data/set.shx" | tail -1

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
