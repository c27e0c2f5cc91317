#!/usr/bin/env bash
# Builds the install tree, the .deb and the Windows .zip; unpacks the .deb into a folder
# root and runs the program from there; checks that each holds what it must.
# Prints PASS/FAIL per check and "N passed, M failed"; exits non-zero on a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() { # name, then the command that must succeed
    local name=$1
    shift
    if "$@" >/dev/null 2>&1; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
    fi
}
# Exactly these files (directories left out), in any order.
same_files() { # listing file, expected names...
    local listing=$1
    shift
    diff <(printf '%s\n' "$@" | sort) <(sort "$listing")
}

# --- Linux: install tree and .deb
cmake -S . -B build/native >/dev/null
cmake --build build/native -j"$(nproc)" --target vantrel vantrel_docs vantrel_sim_so vantrel_web >/dev/null
# The page, in both packages.
web_files=(index.html style.css app.js usb_backend.js vantrel.js vantrel.wasm manifest.json
    lang/LangEn.lng lang/LangIt.lng)
linux_files=(bin/vantrel share/vantrel/LangEn.lng share/vantrel/LangIt.lng
    lib/udev/rules.d/70-vantrel.rules share/man/man1/vantrel.1
    share/bash-completion/completions/vantrel share/zsh/vendor-completions/_vantrel
    "${web_files[@]/#/share/vantrel/web/}")
cmake --install build/native --prefix "$work/tree" >/dev/null
(cd "$work/tree" && find . -type f | sed 's|^\./||') >"$work/tree.list"
check "install tree holds exactly the program, languages, udev rule, man page, completions, page" \
    same_files "$work/tree.list" "${linux_files[@]}"
check "udev rule gives plugdev the phone in flash mode" \
    grep -q 'ATTR{idVendor}=="22b8", ATTR{idProduct}=="1801", MODE="0660", GROUP="plugdev"' \
    "$work/tree/lib/udev/rules.d/70-vantrel.rules"
check "man page is roff with the exit status section" grep -q '^\.SH EXIT STATUS' \
    "$work/tree/share/man/man1/vantrel.1"
check "bash completion parses" bash -n "$work/tree/share/bash-completion/completions/vantrel"

rm -rf build/native/packages
(cd build/native && cpack -G DEB >/dev/null)
deb=$(ls build/native/packages/vantrel_*_amd64.deb)
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' >"$work/deb.list"
check ".deb holds the same files under /usr" same_files "$work/deb.list" "${linux_files[@]}"
check ".deb depends on libusb-0.1-4" grep -q '^Depends:.*libusb-0\.1-4' "$work/control/control"
check ".deb post-install reloads the udev rules" \
    grep -q 'udevadm control --reload-rules' "$work/control/postinst"
check ".deb post-install is executable" test -x "$work/control/postinst"

# Run from the unpacked root: its own data folder, no settings, no user data.
run() {
    env -i PATH=/usr/bin:/bin HOME="$work/home" VANTREL_SETTINGS="$work/home/settings" "$@"
}
mkdir -p "$work/home"
version=$(run "$work/root/usr/bin/vantrel" --version)
check "vantrel --version from the .deb" test "$version" = "vantrel $(sed -n 's/^project(Vantrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
status=0
run LANG=C.UTF-8 "$work/root/usr/bin/vantrel" devices >"$work/devices.out" 2>&1 || status=$?
check "vantrel devices from the .deb: no phone here, status 3" test "$status" = 3
check "vantrel devices found the packaged language files" \
    grep -q 'No phone in flash mode (22b8:1801) is attached' "$work/devices.out"
check "vantrel --help in Italian from the packaged data folder" \
    sh -c "env -i HOME='$work/home' VANTREL_SETTINGS='$work/home/settings' LANG=it_IT.UTF-8 \
        '$work/root/usr/bin/vantrel' --help | grep -q '^Uso: vantrel'"
status=0
run LD_LIBRARY_PATH="$PWD/build/native/sim-usb" VANTREL_SIM_STATE="$work/phone.state" LANG=C.UTF-8 \
    "$work/root/usr/bin/vantrel" devices >"$work/sim.out" 2>&1 || status=$?
check "vantrel devices from the .deb sees the simulated phone" test "$status" = 0
check "... and says where it looked for Default.ldr" grep -q "$work/root/usr/share/vantrel" "$work/sim.out"

# --- Windows: the .zip
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/windows -j"$(nproc)" --target vantrel Vantrel >/dev/null
rm -rf build/windows/packages
(cd build/windows && cpack -G ZIP >/dev/null)
zip=$(ls build/windows/packages/vantrel-*-win64.zip)
top=$(basename "$zip" .zip)
python3 - "$zip" >"$work/zip.list" <<'PY'
import sys, zipfile
for name in zipfile.ZipFile(sys.argv[1]).namelist():
    if not name.endswith('/'):
        print(name)
PY
check ".zip holds both programs, both languages, the README and the page" same_files "$work/zip.list" \
    "$top/Vantrel.exe" "$top/vantrel-cli.exe" "$top/LangEn.lng" "$top/LangIt.lng" "$top/README.txt" \
    "${web_files[@]/#/$top/web/}"
python3 -c "import sys,zipfile; sys.stdout.buffer.write(zipfile.ZipFile('$zip').read('$top/README.txt'))" \
    >"$work/README.txt"
check ".zip README has the libusb-win32 driver note" grep -q 'libusb-win32' "$work/README.txt"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
