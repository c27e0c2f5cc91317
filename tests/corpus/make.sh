#!/usr/bin/env bash
# Writes the corpus of good flash files made by other tools (objcopy, srec_cat, a superfile
# writer made from the format's description) into good/: each must pass `vantrel verify`
# and be written by `vantrel update` without --force. The files in the repository are its
# output; run it again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
out=good
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# Three small images: the RAM loader, a piece of CG8 and the whole of CG18.
python3 - "$tmp" <<'PY'
import sys
d = sys.argv[1]
def pattern(n, seed):
    return bytes((i * 31 + seed * 7 + (i >> 8)) & 0xFF for i in range(n))
open(d + "/08000000.bin", "wb").write(pattern(512, 0))
open(d + "/13F40000.bin", "wb").write(pattern(3000, 8))
open(d + "/11DBF800.bin", "wb").write(pattern(2048, 18))
PY
images=(08000000 13F40000 11DBF800)

# objcopy: S0, S3 records of 16 bytes, S7; LF line ends.
{
    printf 'P2K Superfile\n'
    for a in "${images[@]}"; do
        (cd "$tmp" && objcopy -I binary -O srec --srec-forceS3 --change-addresses="0x$a" "$a.bin" "$a.srec")
        cat "$tmp/$a.srec"
    done
} >"$out/objcopy.shx"

# srec_cat: S0, S3, an S5 count record and S7 for each block.
{
    printf 'P2K Superfile\r\n'
    for a in "${images[@]}"; do
        srec_cat "$tmp/$a.bin" -binary -offset "0x$a" -o - -motorola -address-length=4 \
            -execution-start-address "0x$a"
    done
} >"$out/srec_cat.shx"

# The objcopy records as other tools and editors leave them.
sed 's/$/ \r/' "$out/objcopy.shx" >"$out/blank-crlf.shx"
sed 's/$/\t/' "$out/objcopy.shx" >"$out/tab.shx"
sed 's/$/\r\r/' "$out/objcopy.shx" >"$out/cr-cr-lf.shx"
sed 's/^S/   S/' "$out/objcopy.shx" >"$out/indented.shx"
tr '\n' '\r' <"$out/objcopy.shx" >"$out/cr-only.shx"

# Superfiles from the writer made from the description.
args=()
for a in "${images[@]}"; do args+=("$a=$tmp/$a.bin"); done
python3 sbf_writer.py "$out/writer.sbf" "${args[@]}"
pad() { # file, byte in octal: fills up to the next 512-byte boundary
    local size=$(stat -c %s "$1")
    local n=$(((512 - size % 512) % 512))
    head -c "$n" /dev/zero | tr '\0' "\\$2" >>"$1"
}
cp "$out/writer.sbf" "$out/padded-1a.sbf" && pad "$out/padded-1a.sbf" 032
cp "$out/writer.sbf" "$out/padded-00.sbf" && pad "$out/padded-00.sbf" 000
# The loader and a first code group both at 0x08000000, with the same bytes.
python3 sbf_writer.py "$out/loader-twice.sbf" "08000000=$tmp/08000000.bin" \
    "08000000=$tmp/08000000.bin" "${args[@]:1}"
# A repacked read-out: a later piece of CG8 first, then the whole of CG8 over it.
head -c 2024 "$tmp/13F40000.bin" | tail -c 1000 >"$tmp/13F40400.bin"
python3 sbf_writer.py "$out/repacked.sbf" "08000000=$tmp/08000000.bin" \
    "13F40400=$tmp/13F40400.bin" "${args[@]:1}"
ls -l "$out"
