#!/usr/bin/env bash
# Builds the page: the core in WebAssembly (single-threaded, ASYNCIFY only where it waits
# on the phone or sleeps) behind the static page of web/, into build/web/dist/.
# VANTREL_WEB_OUT changes the build folder; VANTREL_WEB_NODE=1 also builds the core for Node
# into build/web/node/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh
out=${VANTREL_WEB_OUT:-build/web}
dist=$out/dist
obj=$out/obj
mkdir -p "$dist/lang" "$obj" "$out/include"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# libusb-0.1's declarations, the same the Linux build uses.
cp /usr/include/usb.h "$out/include/usb.h"

sources=(superfile/*.cpp app/*.cpp link/*.cpp jobs/*.cpp
         platform/file_common.cpp platform/file_view_common.cpp platform/path_common.cpp
         platform/fs_posix.cpp platform/file_view_posix.cpp platform/process_posix.cpp
         platform/folder_lock_posix.cpp platform/settings_web.cpp platform/thread_web.cpp
         platform/usb_webusb.cpp web/ui_web.cpp web/web_main.cpp)
flags=(-std=c++20 -Oz -I. -isystem "$out/include" -fno-exceptions -Wall -Wextra -Wno-unused-parameter)

# Stale objects are compiled side by side; a failed one leaves no object behind.
objects=()
running=0
for source in "${sources[@]}"; do
    object=$obj/$(echo "$source" | tr / _).o
    objects+=("$object")
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ -n "$(find "$(dirname "$source")" -name '*.h' -newer "$object" -print -quit)" ]; then
        rm -f "$object"
        em++ "${flags[@]}" -c "$source" -o "$object" &
        running=$((running + 1))
        if [ "$running" -ge "$jobs_parallel" ]; then
            wait -n || true
            running=$((running - 1))
        fi
    fi
done
wait
for object in "${objects[@]}"; do
    [ -f "$object" ] || { echo "build-web: $object was not made" >&2; exit 1; }
done

# Only the calls that wait are instrumented: the USB transfers and the sleep.
imports='["webusbOpen","webusbClose","webusbConfigure","webusbClaim","webusbRelease","webusbClearHalt","webusbWrite","webusbRead","emscripten_sleep"]'
exports='["_malloc","_free","_web_start","_web_text","_web_slot","_web_loadLanguage","_web_writeSpeed","_web_verify","_web_setOptions","_web_poll","_web_phoneLeft","_web_phoneConnected","_web_update","_web_backup","_web_check","_web_info","_web_convert","_web_result","_web_split","_web_groupRows"]'
link() { # OUT ENVIRONMENT
    em++ -Oz "${objects[@]}" -o "$1" \
        -sENVIRONMENT="$2" -sMODULARIZE=1 -sEXPORT_NAME=createVantrel --pre-js web/core_text.js \
        -sASYNCIFY=1 -sASYNCIFY_IMPORTS="$imports" -sASYNCIFY_IGNORE_INDIRECT=0 \
        -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sFORCE_FILESYSTEM=1 \
        -sEXPORTED_FUNCTIONS="$exports" \
        -sEXPORTED_RUNTIME_METHODS='["ccall","cwrap","FS","UTF8ToString","stringToUTF8","lengthBytesUTF8"]'
}
link "$dist/vantrel.js" web
# The same core for Node, where the USB-stack test runs the page's USB backend on npm's usb.
if [ "${VANTREL_WEB_NODE:-0}" = 1 ]; then
    mkdir -p "$out/node"
    link "$out/node/vantrel.js" node
    cp web/usb_backend.js "$out/node/"
fi

cp web/index.html web/style.css web/app.js web/usb_backend.js "$dist/"
cp lang/*.lng "$dist/lang/"
version=$(sed -n 's/^project(Vantrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
(cd "$dist/lang" && ls *.lng) | python3 -c 'import json,sys; print(json.dumps({"version": sys.argv[1], "languages": sys.stdin.read().split()}))' "$version" >"$dist/manifest.json"
size=$(stat -c %s "$dist/vantrel.wasm")
echo "build-web: $dist (vantrel.wasm $size bytes)"
[ "$size" -le 716800 ] || { echo "build-web: vantrel.wasm is larger than 700 KB" >&2; exit 1; }
