#!/usr/bin/env bash
# Installs what the builds, tests and demos need, when it is missing (Debian).
set -euo pipefail

packages=(
    build-essential cmake pkg-config libusb-dev clang-format
    googletest libgtest-dev
    g++-mingw-w64-x86-64-posix wine wine64 fonts-wine
    xvfb xauth x11-utils imagemagick srecord binutils python3
    qemu-system-x86 busybox-static cpio libusb-0.1-4 lintian
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
