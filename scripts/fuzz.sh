#!/usr/bin/env bash
# Builds the fuzz targets of the file and answer readers (clang with libFuzzer, under the
# address and undefined-behaviour sanitizers) and runs each for a while from the committed
# seed corpus. Any crash, leak, hang (10 s for one input) or broken promise fails the run.
#   scripts/fuzz.sh [SECONDS]   seconds per target (default $VANTREL_FUZZ_SECONDS, else 60)
# VANTREL_FUZZ_TARGETS picks targets (default: superfile shx check lang answer). The corpus each run
# grows stays in build/fuzz/corpus/TARGET and feeds the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh

seconds=${1:-${VANTREL_FUZZ_SECONDS:-60}}
targets=${VANTREL_FUZZ_TARGETS:-superfile shx check lang answer}
dir=build/fuzz
export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"

cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON -DVANTREL_SANITIZE=address,undefined >/dev/null
build_targets=()
for target in $targets; do build_targets+=("fuzz_$target"); done
cmake --build "$dir" -j"$jobs_parallel" --target "${build_targets[@]}"

failed=0
for target in $targets; do
    case $target in
    superfile) max_len=32768 ;; # the header alone is 8172 bytes
    shx) max_len=16384 ;;
    check) max_len=32768 ;;
    lang) max_len=8192 ;;
    *) max_len=12000 ;; # a whole 10240-byte frame and the two size bytes
    esac
    work="$dir/corpus/$target"
    mkdir -p "$work"
    seeds=("tests/fuzz/corpus/$target")
    [ "$target" = lang ] && seeds+=(lang)
    [ "$target" = check ] && seeds=(tests/fuzz/corpus/check)
    log="$dir/fuzz_$target.log"
    echo "== fuzz_$target for ${seconds}s"
    if "$dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "$work" "${seeds[@]}" >"$log" 2>&1; then
        grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" | sed 's/^/   /' || true
        grep -E '^stat::number_of_executed_units' "$log" | sed 's/^/   /' || true
    else
        failed=1
        echo "   FAILED, see $log"
        grep -E '^(==[0-9]+==|SUMMARY|.*runtime error|artifact_prefix|Test unit written)' "$log" |
            head -20 | sed 's/^/   /' || true
    fi
done
exit $failed
