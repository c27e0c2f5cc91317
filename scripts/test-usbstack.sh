#!/usr/bin/env bash
# The program on a real USB stack: the native vantrel with Debian's libusb-0.1 in a QEMU
# guest (Debian's kernel, dummy_hcd at full speed, gadgetfs), talking to the simulated phone
# running as a USB gadget. One boot runs every case; the results come back through a shared
# folder and are judged here. Prints a line per case and "N passed, M failed".
#   VANTREL_BUILD_DIR   native build folder (default build/native)
#   VANTREL_USBSTACK_KVM=1  use KVM instead of TCG (it hangs on some machines)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTREL_BUILD_DIR:-$root/build/native}
cache=$build/usbstack
source "$root/scripts/lib/usbstack-judge.sh"
source "$root/scripts/lib/jobs.sh"

started=$(date +%s)
bash "$root/scripts/setup.sh"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
nice -n 10 cmake --build "$build" -j"$jobs_parallel" --target vantrel vantrel-gadget >/dev/null
vantrel=$build/cli/vantrel
gadget=$build/sim/gadget/vantrel-gadget
# The page's USB backend under Node: the core built for Node and npm's usb.
VANTREL_WEB_OUT=$root/build/web VANTREL_WEB_NODE=1 nice -n 10 bash "$root/scripts/build-web.sh" >/dev/null
if [ ! -d "$root/tests/usbstack/node_modules/usb" ]; then
    (cd "$root/tests/usbstack" && npm ci --no-audit --no-fund >/dev/null)
fi

# ---- The kernel: Debian's current one, fetched once and kept in the build folder.
mkdir -p "$cache/kernel"
kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        awk '/Depends: linux-image-[0-9]/ { print $2; exit }'
}
package=$(kernel_package)
if [ -z "$package" ]; then
    apt-get update -qq >/dev/null 2>&1 || true
    package=$(kernel_package)
fi
if [ -n "$package" ] && [ ! -d "$cache/kernel/$package" ]; then
    echo "Fetching $package"
    (cd "$cache/kernel" && apt-get download -q "$package" >/dev/null)
    dpkg-deb -x "$cache/kernel/${package}"_*.deb "$cache/kernel/$package.part"
    mv "$cache/kernel/$package.part" "$cache/kernel/$package"
    rm -f "$cache/kernel/${package}"_*.deb
fi
# Without the package lists, the newest kernel fetched before.
[ -n "$package" ] || package=$(ls "$cache/kernel" | grep '^linux-image-' | sort -V | tail -1)
kroot=$cache/kernel/$package
vmlinuz=$(ls "$kroot"/boot/vmlinuz-* 2>/dev/null | head -1)
[ -n "$vmlinuz" ] || { echo "No kernel to boot" >&2; exit 1; }
moddir=$(ls -d "$kroot"/lib/modules/*/kernel | head -1)

# ---- The initramfs.
stage=$cache/root
rm -rf "$stage"
mkdir -p "$stage"/{bin,proc,sys,dev,tmp,share,modules,opt/vantrel,usbstack}
cp /bin/busybox "$stage/bin/busybox"
cp "$root/scripts/lib/usbstack-init.sh" "$stage/init"
cp "$root/scripts/lib/usbstack-cases.sh" "$stage/usbstack/cases.sh"
chmod +x "$stage/init"

# No modules.dep in the package: each module's depends= line gives the order.
declare -A loaded=()
modules_order=()
add_module() {
    local name=$1 file dep
    [ -z "${loaded[$name]:-}" ] || return 0
    loaded[$name]=1
    file=$(find "$moddir" \( -name "$name.ko" -o -name "${name//_/-}.ko" \) | head -1)
    [ -n "$file" ] || { echo "Module $name missing from $package" >&2; exit 1; }
    for dep in $(strings "$file" | sed -n 's/^depends=//p' | tr ',' ' '); do
        add_module "$dep"
    done
    cp "$file" "$stage/modules/$name.ko"
    modules_order+=("$name")
}
for m in usbcore dummy_hcd gadgetfs virtio_pci 9pnet_virtio 9p; do add_module "$m"; done
for m in "${modules_order[@]}"; do
    # Full speed, as the phone's link is.
    [ "$m" = dummy_hcd ] && echo "$m is_high_speed=0" || echo "$m"
done >"$stage/modules/order"

# The program as built, with every library ldd lists at the same path: Debian's libusb-0.1
# among them, never the simulated one.
cp "$vantrel" "$gadget" "$stage/opt/vantrel/"
for lib in $(env -u LD_LIBRARY_PATH ldd "$vantrel" | grep -o '/[^ ]*'); do
    mkdir -p "$stage$(dirname "$lib")"
    cp -L "$lib" "$stage$lib"
done
libusb=$(env -u LD_LIBRARY_PATH ldd "$vantrel" | awk '/libusb-0.1.so.4/ { print $3 }')
if ! dpkg -S "$libusb" 2>/dev/null | grep -q '^libusb-0.1-4'; then
    echo "vantrel is not linked with Debian's libusb-0.1 ($libusb)" >&2
    exit 1
fi
# Node with the libraries it and usb's native part need (Node itself is shared read-only
# below: it is large, and the guest reads only what it runs).
node=$(command -v node)
usb_addon=$(find "$root/tests/usbstack/node_modules/@node-usb" -name '*.node' | head -1)
[ -n "$usb_addon" ] || { echo "npm's usb has no native part for this machine" >&2; exit 1; }
for lib in $(env -u LD_LIBRARY_PATH ldd "$node" "$usb_addon" | grep -v ":$" | grep -o '/[^ ]*' | sort -u); do
    mkdir -p "$stage$(dirname "$lib")"
    cp -L "$lib" "$stage$lib"
done
(cd "$stage" && find . | cpio -o -H newc --quiet) | gzip -1 >"$cache/initramfs.gz"
nodeshare=$cache/node
rm -rf "$nodeshare"
mkdir -p "$nodeshare/core"
ln -f "$(readlink -f "$node")" "$nodeshare/node" 2>/dev/null || cp "$(readlink -f "$node")" "$nodeshare/node"
cp -r "$root/tests/usbstack/node_modules" "$root/tests/usbstack/webusb_case.js" "$nodeshare/"
cp "$root/build/web/node/vantrel.js" "$root/build/web/node/vantrel.wasm" \
    "$root/build/web/node/usb_backend.js" "$nodeshare/core/"

# ---- The shared folder: inputs in in/, results in results/.
share=$cache/share
rm -rf "$share"
mkdir -p "$share/in" "$share/results" "$share/images"
cp "$root/lang/LangEn.lng" "$share/in/"
head -c 102400 /dev/urandom >"$share/in/Default.ldr"
# Code groups 8, 17 and 18: a few hundred KiB that the backup can read back. Group 17 is
# 9 bytes short of its range, so that at every block size its last BIN frame fills its
# last packet: the host sends no empty packet after it, and the phone must see the end.
: >"$share/in/ranges"
echo "0x08000000 102400" >>"$share/in/ranges"
for group in 13F40000:262144 118DA4C8:204791 11DBF800:2048; do
    head -c "${group#*:}" /dev/urandom >"$share/images/${group%:*}.smg"
    echo "0x${group%:*} ${group#*:}" >>"$share/in/ranges"
done
# What the backup reads: the three groups' whole ranges.
printf '%s\n' "0x13F40000 262144" "0x118DA4C8 204800" "0x11DBF800 2048" >"$share/in/backup-ranges"
VANTREL_SETTINGS=$share/settings "$vantrel" --install-dir "$share/in" --work-dir "$share/images" \
    --language LangEn.lng build "$share/in/flash.sbf" --groups 8,17,18 >/dev/null

# ---- One boot.
accel=tcg
[ "${VANTREL_USBSTACK_KVM:-0}" = 1 ] && accel=kvm
echo "Booting the guest ($accel)"
boot_started=$(date +%s)
timeout 600 qemu-system-x86_64 -accel "$accel" -m 1024 -smp 2 -nographic -no-reboot -nic none \
    -kernel "$vmlinuz" -initrd "$cache/initramfs.gz" \
    -append "console=ttyS0 panic=-1 quiet" \
    -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" \
    -virtfs "local,path=$nodeshare,mount_tag=node,security_model=none,id=node,readonly=on" \
    >"$cache/console.log" 2>&1 || echo "The guest did not end cleanly (see $cache/console.log)"
boot_ended=$(date +%s)
grep -o 'usbstack:.*' "$cache/console.log" | tr -d '\r' || true

# ---- Judging.
judge_all "$share" "$vantrel" "$root/lang/LangEn.lng"
for retried in "$share"/results/*/retried; do
    [ -f "$retried" ] && echo "note: $(basename "$(dirname "$retried")") was run twice: Node died of SIGSEGV the first time ($(tr '\n' ' ' <"$retried"))"
done
echo "Guest ran $((boot_ended - boot_started)) s; whole layer $(($(date +%s) - started)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
