#!/usr/bin/env python3
"""A superfile writer made from the format's description alone, to check our reader
against a writer that is not ours.

    sbf_writer.py OUT ADDRESS=FILE [ADDRESS=FILE ...]

The first image is the RAM loader; the others are code groups. Descriptors follow the
builder's rule (loader, empty block, then per group an empty block and its descriptor)."""
import struct
import sys

GROUPS = {  # number: (start, size)
    1: (0x10040000, 0x0189A4C8), 2: (0x11DC0000, 0x01B00000), 4: (0x13BC0000, 0x00380000),
    5: (0x1190C4C8, 0x004B3338), 8: (0x13F40000, 0x00040000), 15: (0x138C0000, 0x00300000),
    17: (0x118DA4C8, 0x00032000), 18: (0x11DBF800, 0x00000800),
}
TRAILER = bytes([0, 0, 0, 0, 3, 2, 2, 0, 0, 0, 0, 3])


def descriptor(start, last, data):
    return (struct.pack("<II", start, last) + b"\xff" * 4 + bytes(5) + b"\x08\x04\x03" +
            bytes(4) + struct.pack("<H", sum(data) & 0xFFFF) + b"\x08\x00")


def main():
    out = sys.argv[1]
    images = []
    for arg in sys.argv[2:]:
        address, path = arg.split("=", 1)
        with open(path, "rb") as f:
            images.append((int(address, 16), f.read()))
    header = bytearray(8172)
    for offset, text in ((0, b"P2K Superfile"), (256, b"3.00"), (288, b"2.00"),
                         (320, b"Thu August 31 8.54.9 2006"),
                         (448, b"CSF Protected UNIX Generated Superfile"), (784, b"2.20")):
        header[offset:offset + len(text)] = text
    header[718] = 2
    struct.pack_into("<H", header, 944, len(images))
    table = descriptor(0x08000000, 0x08018FFF, images[0][1]) + bytes(28)
    by_start = {address: data for address, data in images[1:]}
    present_before = False
    for number in range(1, 19):
        start, size = GROUPS.get(number, (0, 0))
        if size and start in by_start:
            table += bytes(28) + descriptor(start, start + size - 1, by_start[start])
            present_before = True
        else:
            if not present_before:
                table += bytes(28)
            present_before = False
    header[948:948 + len(table)] = table
    with open(out, "wb") as f:
        f.write(header)
        for address, data in images:
            f.write(b"\x02" + bytes(5) + b"\x03\x02\x01" + struct.pack(">II", len(data), address))
            f.write(data)
            f.write(TRAILER)


if __name__ == "__main__":
    main()
