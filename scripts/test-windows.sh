#!/usr/bin/env bash
# Windows build: cross-compiles the core, the program and the tests with MinGW-w64 and runs
# every test program under Wine in a prefix of the build's own, on a virtual display for the
# window tests. Ends with "N passed, M failed", counting GoogleTest cases.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh
self="$PWD/scripts/test-windows.sh"
build=build/windows

if [ "${1:-}" != "--run" ]; then
    bash scripts/setup.sh
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j"$jobs_parallel"
    # Window tests need a display: give the run one of its own when none is at hand.
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$self" --run
    fi
    exec bash "$self" --run
fi

# The same prefix as the build's emulator (cmake/wine-emulator.sh).
. scripts/lib/wine-env.sh
wine_env "$PWD/$build/wineprefix"
# The window tests (label gui) are scripts/test-gui.sh's, with their installation folder;
# without a display only the console tests can run.
skip=(-LE '^gui$')
if [ -z "${DISPLAY:-}" ]; then
    echo "No display: tests labelled display are not run."
    skip=(-LE '^(display|gui)$')
fi

# One server for the whole run, so that each test program starts in a fraction of a second;
# it is ended for this prefix only, whatever way the script leaves. A server still running
# for this prefix (from a run a moment ago) refuses -p and serves instead.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p >/dev/null 2>&1 || true
wineboot -i </dev/null >/dev/null 2>&1 || true

report="$PWD/$build/windows-tests.xml"
rm -f "$report"
ctest_status=0
ctest --test-dir "$build" "${skip[@]}" -j"$jobs_parallel" --timeout 600 --output-on-failure \
    --no-tests=error --test-output-size-passed 4000000 --test-output-size-failed 4000000 \
    --output-junit "$report" </dev/null || ctest_status=$?

# Count the GoogleTest cases from each program's own summary; a program that ended without
# one (a crash, a time-out) counts as one failed case.
python_status=0
python3 - "$report" <<'PY' || python_status=$?
import re, sys
import xml.etree.ElementTree as ET

passed = failed = 0
try:
    cases = list(ET.parse(sys.argv[1]).getroot().iter("testcase"))
except (OSError, ET.ParseError) as error:
    print(f"no test report: {error}")
    cases = []
    failed = 1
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
[ "$ctest_status" -eq 0 ] && [ "$python_status" -eq 0 ]
