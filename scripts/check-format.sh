#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from its format (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "Format: every C++ source matches .clang-format."
