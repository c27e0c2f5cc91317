#!/usr/bin/env bash
# Native build: unit and end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j"$jobs_parallel"
ctest --test-dir build/native --output-on-failure -j"$jobs_parallel"
