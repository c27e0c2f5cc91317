#!/usr/bin/env bash
# Windows build: cross-compiles the core and its tests with MinGW-w64 and runs every test
# program under Wine in a prefix of the build's own. Ends with "N passed, M failed" (test cases).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/windows
jobs="${JOBS:-2}"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"

# The same prefix and settings as the build's emulator (cmake/mingw-w64-x86_64.cmake).
export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Console tests need no display; window tests run from scripts/test-gui.sh.
unset DISPLAY WAYLAND_DISPLAY

# One server for the whole run: each test program then starts in a fraction of a second.
# It is ended for this prefix only, whatever way the script leaves.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# A server still running for this prefix (a run a moment ago) refuses -p; then it serves.
wineserver -p >/dev/null 2>&1 || true
wineboot -i </dev/null >/dev/null 2>&1 || true

report="$PWD/$build/windows-tests.xml"
rm -f "$report"
ctest_status=0
ctest --test-dir "$build" -LE gui -j"$jobs" --timeout 600 --output-on-failure --no-tests=error \
    --test-output-size-passed 4000000 --test-output-size-failed 4000000 \
    --output-junit "$report" </dev/null || ctest_status=$?

# Count the GoogleTest cases from each program's own summary; a program that ended without
# one (a crash, a time-out) counts as one failed case.
python3 - "$report" <<'PY'
import re, sys
import xml.etree.ElementTree as ET

passed = failed = 0
try:
    cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
except (OSError, ET.ParseError) as error:
    print(f"no test report: {error}")
    cases = []
for case in cases:
    name = case.get("name")
    ok = case.get("status") == "run" and case.find("failure") is None
    out = case.findtext("system-out") or ""
    p = sum(int(n) for n in re.findall(r"^\[  PASSED  \] (\d+) tests?\.", out, re.M))
    f = sum(int(n) for n in re.findall(r"^\[  FAILED  \] (\d+) tests?, listed below", out, re.M))
    if not ok and f == 0:
        f = 1
    passed += p
    failed += f
    print(f"{'ok  ' if ok else 'FAIL'} {name}: {p} passed, {f} failed")
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
python_status=$?
[ "$ctest_status" -eq 0 ] && [ "$python_status" -eq 0 ]
