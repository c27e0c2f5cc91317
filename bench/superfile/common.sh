# Shared by the superfile benchmarks: the tools, the full-size image set and its flash
# files, and the median of runs. Sourced with build and runs set; leaves $data (removed on
# exit), $set_dir (the images), $data/set.sbf, $data/set.srec (S3 records, each image ended
# by S7) and $data/set.shx (those records behind "P2K Superfile").
vantrel=$build/cli/vantrel
fixture=$build/tests/support/vantrel-fixture
for tool in "$vantrel" "$fixture"; do
    [ -x "$tool" ] || { echo "missing $tool: build the targets vantrel and vantrel-fixture" >&2; exit 1; }
done
for tool in "$@" objcopy /usr/bin/time; do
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
# The SHX form as another tool writes it: each image (loader first, then the groups in file
# order) as S3 records ended by S7, made by objcopy.
: >"$data/set.srec"
while read -r line; do
    address=${line%$'\r'}
    image="$set_dir/$(printf '%08X' "0x$address").smg"
    objcopy -I binary -O srec --srec-forceS3 --change-addresses="0x$address" "$image" "$data/one.srec"
    grep -v '^S0' "$data/one.srec" >>"$data/set.srec"
done < <("$vantrel" --work-dir "$data/out" split "$data/set.sbf" >/dev/null && cat "$data/out/CodeGroups.dat")
{ printf 'P2K Superfile\n'; cat "$data/set.srec"; } >"$data/set.shx"

# Runs a command RUNS times after one warm-up; prints "median_seconds median_peak_kb". A
# command that fails is no figure: the benchmark stops.
measure() {
    local times=() peaks=() i line
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -o "$data/time" -f '%e %M' "$@" >/dev/null 2>&1 ||
            { echo "failed: $*" >&2; return 1; }
        line=$(tail -1 "$data/time")
        times+=("${line% *}")
        peaks+=("${line#* }")
    done
    printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")" \
        "$(printf '%s\n' "${peaks[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
