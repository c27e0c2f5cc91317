#!/usr/bin/env bash
# Redraws the icons and the About bitmap into resources/.
# Needs g++, ImageMagick and the DejaVu fonts (Debian fonts-dejavu-core).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
resources=$(dirname "$here")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

g++ -std=c++20 -O2 "$here"/raster.cpp "$here"/image_files.cpp "$here"/pictures.cpp \
    "$here"/draw_images.cpp -o "$tmp/draw_images"
"$tmp/draw_images" "$resources" "$tmp/about_base.ppm"

fonts=/usr/share/fonts/truetype/dejavu
bold=$fonts/DejaVuSans-Bold.ttf
regular=$fonts/DejaVuSans.ttf
# Credit lines sit beside the pictures that draw_images placed at y = 134 + 30 * n.
args=(
    -font "$bold" -pointsize 40 -fill '#1d3557' -annotate +74+58 'Vantrel'
    -font "$regular" -pointsize 11 -fill '#666666' -annotate +77+77 'P2K flash and backup'
    -font "$bold" -pointsize 13 -fill '#c2410c' -annotate +20+120 'Made of these parts'
)
credit() {
    local y=$((134 + 30 * $1))
    args+=(-font "$bold" -pointsize 11 -fill '#1d3557' -annotate "+50+$((y + 10))" "$2")
    args+=(-font "$regular" -pointsize 9 -fill '#555555' -annotate "+50+$((y + 22))" "$3")
}
credit 0 'Flash link' 'talks to the boot loader over USB'
credit 1 'Superfile tools' 'split, check and build flash files'
credit 2 'Simulated phone' 'a phone in flash mode for the tests'
credit 3 'Themed buttons' 'the looks you click on'

convert "$tmp/about_base.ppm" "${args[@]}" -colors 256 -type Palette -compress None \
    BMP3:"$resources/bitmaps/about.bmp"
