#!/usr/bin/env bash
# Builds the install tree, the .deb and the Windows .zip; unpacks the .deb into a folder
# root and runs the program from there; checks that each holds what it must, that lintian
# finds no error, that every help text fits 80 columns and that the Windows command line
# names itself under Wine.
# Prints PASS/FAIL per check and "N passed, M failed"; exits non-zero on a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/jobs.sh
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
cmake --build build/native -j"$jobs_parallel" --target vantrel vantrel_docs vantrel_sim_so vantrel_web >/dev/null
# The page, in both packages.
web_files=(index.html style.css app.js usb_backend.js vantrel.js vantrel.wasm manifest.json
    lang/LangEn.lng lang/LangIt.lng)
linux_files=(bin/vantrel share/vantrel/LangEn.lng share/vantrel/LangIt.lng
    lib/udev/rules.d/70-vantrel.rules share/man/man1/vantrel.1.gz
    share/bash-completion/completions/vantrel share/zsh/vendor-completions/_vantrel
    share/doc/vantrel/copyright share/doc/vantrel/changelog.Debian.gz
    "${web_files[@]/#/share/vantrel/web/}")
cmake --install build/native --prefix "$work/tree" >/dev/null
(cd "$work/tree" && find . -type f | sed 's|^\./||') >"$work/tree.list"
check "install tree holds exactly the program, languages, udev rule, man page, completions, copyright, changelog, page" \
    same_files "$work/tree.list" "${linux_files[@]}"
check "udev rule gives the logged-in user (uaccess) and plugdev the phone in flash mode" \
    grep -q 'ATTR{idVendor}=="22b8", ATTR{idProduct}=="1801", MODE="0660", GROUP="plugdev", TAG+="uaccess"' \
    "$work/tree/lib/udev/rules.d/70-vantrel.rules"
zcat "$work/tree/share/man/man1/vantrel.1.gz" >"$work/vantrel.1"
for section in DESCRIPTION COMMANDS OPTIONS 'EXIT STATUS' ENVIRONMENT FILES EXAMPLES; do
    check "man page has the section $section" grep -q "^\.SH $section\$" "$work/vantrel.1"
done
check "man page names the installed udev rule" grep -q '^\.I /usr/lib/udev/rules\.d/70\\-vantrel\.rules' \
    "$work/vantrel.1"
check "man page names every settings key" sh -c "for key in InstallPath Language WriteSpeed Verify; do
    grep -q \"\$key=\" '$work/vantrel.1' || exit 1; done"
check "man page is read by man without a warning" sh -c \
    "! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 '$work/vantrel.1' 2>&1 >/dev/null | grep -q ."
completion="$work/tree/share/bash-completion/completions/vantrel"
check "bash completion parses" bash -n "$completion"
# A file name with a space is one candidate, a folder one more (bash adds its slash).
mkdir -p "$work/names/my folder"
touch "$work/names/my phone.sbf" "$work/names/other.sbf"
# shellcheck disable=SC2016
completed=$(cd "$work/names" && bash -c 'source "$1"; COMP_WORDS=(vantrel update my); COMP_CWORD=2
    _vantrel; printf "%s\n" "${COMPREPLY[@]}"' - "$completion" | sort)
check "bash completion: a file name with a space is one word, a folder one more" \
    test "$completed" = "$(printf 'my folder\nmy phone.sbf')"
check "zsh completion: --device takes BUS:DEV" grep -q "'--device\[.*\]:BUS\\\\:DEV:" \
    "$work/tree/share/zsh/vendor-completions/_vantrel"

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
check ".deb has an extended description" sh -c "test \$(dpkg-deb -f '$deb' Description | wc -l) -gt 3"
# Only the maintainer address may be refused: it waits for the project's public contact.
check "lintian finds no error in the .deb" lintian --fail-on error \
    --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog "$deb"
check ".deb program is stripped and hardened (relro, bind now, stack guard, fortify)" sh -c \
    "! readelf -S '$work/root/usr/bin/vantrel' | grep -q -e '\.symtab' -e '\.debug_' &&
     readelf -lW '$work/root/usr/bin/vantrel' | grep -q GNU_RELRO &&
     readelf -d '$work/root/usr/bin/vantrel' | grep -q BIND_NOW &&
     readelf -W --dyn-syms '$work/root/usr/bin/vantrel' | grep -q __stack_chk_fail &&
     readelf -W --dyn-syms '$work/root/usr/bin/vantrel' | grep -q '__[a-z]*_chk@'"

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
# Every help text, in both languages, fits an 80-column console.
commands=$(run LANG=C.UTF-8 "$work/root/usr/bin/vantrel" --help |
    awk '/^[^ ]/ { part++ } part == 2 && /^  [a-z]/ { print $1 }')
check "help lists the commands" test "$(echo "$commands" | wc -w)" -ge 10
for language in en it; do
    {
        run LANG=C.UTF-8 "$work/root/usr/bin/vantrel" --language "$language" --help
        for command in $commands; do
            run LANG=C.UTF-8 "$work/root/usr/bin/vantrel" --language "$language" help "$command"
        done
    } >"$work/help-$language.txt"
    check "--help and every help COMMAND fit 80 columns ($language)" python3 -c "
import sys
lines = open(sys.argv[1], encoding='utf-8').read().splitlines()
sys.exit(len(lines) < 100 or max(len(line) for line in lines) > 80)" "$work/help-$language.txt"
done
check "help devices lists only the options devices uses" sh -c \
    "run_help=\$(env -i LANG=C.UTF-8 HOME='$work/home' VANTREL_SETTINGS='$work/home/settings' \
        '$work/root/usr/bin/vantrel' help devices) &&
     echo \"\$run_help\" | grep -q -e '--json' &&
     ! echo \"\$run_help\" | grep -q -e '--work-dir' -e '--wait' -e '--block-size' -e '--device' -e '--force'"
# The README's help block is the program's own output.
awk '/^## The command line/ { on = 1 } on && /^```$/ { if (inside) exit; inside = 1; next }
    inside { print }' README.md >"$work/readme-help.txt"
run LANG=C.UTF-8 "$work/root/usr/bin/vantrel" --language en --help >"$work/help.txt"
check "README's help block is vantrel --help" diff "$work/readme-help.txt" "$work/help.txt"

status=0
run LD_LIBRARY_PATH="$PWD/build/native/sim-usb" VANTREL_SIM_STATE="$work/phone.state" LANG=C.UTF-8 \
    "$work/root/usr/bin/vantrel" devices >"$work/sim.out" 2>&1 || status=$?
check "vantrel devices from the .deb sees the simulated phone" test "$status" = 0
check "... and says where it looked for Default.ldr" grep -q "$work/root/usr/share/vantrel" "$work/sim.out"
status=0
run LD_LIBRARY_PATH="$PWD/build/native/sim-usb" VANTREL_SIM_STATE="$work/phone.state" LANG=C.UTF-8 \
    VANTREL_SIM_SET="fail-claim always" "$work/root/usr/bin/vantrel" devices >"$work/closed.out" 2>&1 ||
    status=$?
check "vantrel devices with the only phone closed: status 3" test "$status" = 3
check "... and the access hint for the udev rule" grep -q 'udev' "$work/closed.out"

# --- Windows: the .zip
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/windows -j"$jobs_parallel" --target vantrel Vantrel vantrel_sim_so >/dev/null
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
check ".zip holds both programs, both languages, the README, the licence and the page" same_files "$work/zip.list" \
    "$top/Vantrel.exe" "$top/vantrel-cli.exe" "$top/LangEn.lng" "$top/LangIt.lng" "$top/README.txt" \
    "$top/LICENSE.txt" "${web_files[@]/#/$top/web/}"
python3 -c "import sys,zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])" "$zip" "$work/zip"
check ".zip README has the libusb-win32 driver note" grep -q 'libusb-win32' "$work/zip/$top/README.txt"
check ".zip README names the command line vantrel-cli" grep -q '^    vantrel-cli --help' \
    "$work/zip/$top/README.txt"
check ".zip README and licence end every line with CR LF" python3 -c "
import sys
for name in sys.argv[1:]:
    data = open(name, 'rb').read()
    if data.count(b'\n') == 0 or data.count(b'\n') != data.count(b'\r\n'):
        sys.exit(1)" "$work/zip/$top/README.txt" "$work/zip/$top/LICENSE.txt"
check ".zip licence is the MIT licence" grep -q 'Permission is hereby granted' "$work/zip/$top/LICENSE.txt"
for program in Vantrel.exe vantrel-cli.exe; do
    check ".zip $program is stripped" sh -c \
        "! x86_64-w64-mingw32-objdump -h '$work/zip/$top/$program' | grep -q -e '\.debug_' -e '\.symtab'"
done

# The Windows command line names itself: its hint must not send the user to Vantrel.exe.
. scripts/lib/wine-env.sh
wine_env "$PWD/build/windows/wineprefix"
status=0
(cd "$work/zip/$top" && wine vantrel-cli.exe bogus) >"$work/wine.out" 2>"$work/wine.err" || status=$?
check "vantrel-cli.exe bogus under Wine: usage error, status 2" test "$status" = 2
check "... and its hint names vantrel-cli" grep -q "Try 'vantrel-cli --help'" "$work/wine.err"
(cd "$work/zip/$top" && wine vantrel-cli.exe help devices) >"$work/wine-help.out" 2>&1 || true
check "vantrel-cli.exe help devices under Wine names vantrel-cli" \
    grep -q '^Usage: vantrel-cli \[OPTIONS\] devices' "$work/wine-help.out"
# A phone it cannot open: the driver note, not the udev rule. The simulated phone's
# libusb0.dll goes beside a copy of the unpacked programs, never into the zip.
cp -r "$work/zip/$top" "$work/winsim"
cp build/windows/sim-usb/libusb0.dll "$work/winsim/"
status=0
(cd "$work/winsim" && VANTREL_SIM_STATE="$work/winphone.state" VANTREL_SIM_SET="fail-claim always" \
    wine vantrel-cli.exe --language en devices) >"$work/wine-devices.out" 2>&1 || status=$?
check "vantrel-cli.exe devices with the phone closed under Wine: status 3" test "$status" = 3
check "... and the libusb-win32 driver hint, no udev rule" sh -c \
    "grep -q 'libusb-win32 driver' '$work/wine-devices.out' && ! grep -q udev '$work/wine-devices.out'"
wineserver -k 2>/dev/null || true

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
