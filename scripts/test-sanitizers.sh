#!/usr/bin/env bash
# Native build under the thread sanitizer, then under address+undefined, each running the
# unit and end-to-end tests. Any report of a race, a memory error or undefined behaviour
# fails the run. VANTREL_SANITIZERS picks the builds (default: "thread address,undefined").
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 exitcode=66 ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 exitcode=66 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 exitcode=66 ${UBSAN_OPTIONS:-}"

for sanitizer in ${VANTREL_SANITIZERS:-thread address,undefined}; do
    dir="build/${sanitizer//,/-}"
    [ "$sanitizer" = thread ] && dir=build/tsan
    echo "== sanitizer $sanitizer ($dir)"
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE="$sanitizer" >/dev/null
    cmake --build "$dir" -j"$jobs_parallel"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs_parallel" -E "${VANTREL_SANITIZE_EXCLUDE:-^$}"
done
