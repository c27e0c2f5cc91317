#!/usr/bin/env bash
# The page in headless Chromium against a fake navigator.usb whose phone is the simulated
# phone in WebAssembly. Builds the page, the simulated phone for the page and the native
# tools that make and read the fixture. Prints "N passed, M failed".
# VANTREL_WEB_OUT changes the build folder (default build/web).
# Arguments: names (or parts of names) of the cases to run; none runs all.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
out=${VANTREL_WEB_OUT:-build/web}
export VANTREL_WEB_OUT=$out
bash scripts/build-web.sh

# The simulated phone's protocol core for the fake.
mkdir -p "$out/test/obj"
sim_objects=()
for source in sim/sim_exchange.cpp sim/sim_frame.cpp sim/sim_memory.cpp sim/sim_phone.cpp \
              sim/sim_scenario.cpp sim/sim_state.cpp sim/sim_timing.cpp sim/sim_wirelog.cpp \
              sim/sim_memory_posix.cpp tests/web/sim_web.cpp; do
    object=$out/test/obj/$(echo "$source" | tr / _).o
    sim_objects+=("$object")
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ sim/sim_internal.h -nt "$object" ] || [ sim/sim.h -nt "$object" ]; then
        em++ -std=c++20 -O2 -I. -fno-exceptions -c "$source" -o "$object"
    fi
done
em++ -O2 "${sim_objects[@]}" -o "$out/test/simphone.js" \
    -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createSimPhone -sSINGLE_FILE=1 \
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 \
    -sEXPORTED_FUNCTIONS='["_malloc","_free","_simw_reset","_simw_scenario","_simw_plugged","_simw_write","_simw_read","_simw_delayMs","_simw_floorMs","_simw_commandCount","_simw_memory","_simw_setMemory"]' \
    -sEXPORTED_RUNTIME_METHODS='["ccall"]'

# The native program and the fixture generator: a 1/64 flash file and its RAM loader.
if [ ! -f build/native/CMakeCache.txt ]; then
    cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build/native -j"$jobs_parallel" --target vantrel vantrel-fixture >/dev/null
fixture=$out/test/fixture
if [ ! -f "$fixture/flash.sbf" ]; then
    rm -rf "$fixture"
    mkdir -p "$fixture/images"
    build/native/tests/support/vantrel-fixture --scale 64 "$fixture/images" >/dev/null
    cp "$fixture/images/Default.ldr" lang/LangEn.lng "$fixture/"
    build/native/cli/vantrel --install-dir "$fixture" --language LangEn.lng --work-dir "$fixture/images" build "$fixture/flash.sbf" >/dev/null
fi

if [ ! -d tests/web/node_modules/ws ]; then
    (cd tests/web && npm ci --no-audit --no-fund >/dev/null)
fi
# The benchmark builds through here and stops before the tests.
[ "${VANTREL_WEB_BUILD_ONLY:-0}" = 1 ] && exit 0
node tests/web/run.js "$out/dist" "$out/test/simphone.js" "$fixture" build/native/cli/vantrel \
    "$out/test/page.png" "$@"
