#!/usr/bin/env python3
"""Reads or sets a file's attributes and times in the directory entry of an
unmounted exFAT image, the way another system would see them.

  attr_exfat_entry.py IMAGE NAME            prints: ATTRIBUTES MODIFIED ACCESSED
  attr_exfat_entry.py IMAGE NAME ATTRIBUTES sets the attributes (hex)

ATTRIBUTES is two hex digits; the times are the entry's DOS-style stamps as
YYYY-MM-DD HH:MM:SS. A small image only: every live file entry set of the
image is looked at, and NAME must match one exactly.
"""
import struct
import sys

ENTRY = 32


def entry_sets(image):
    for off in range(0, len(image) - ENTRY, ENTRY):
        if image[off] != 0x85:
            continue
        count = image[off + 1]
        end = off + ENTRY * (count + 1)
        if count < 2 or end > len(image) or image[off + ENTRY] != 0xC0:
            continue
        name_length = image[off + ENTRY + 3]
        units = b"".join(image[o + 2:o + ENTRY] for o in range(off + 2 * ENTRY, end, ENTRY) if image[o] == 0xC1)
        name = units[:2 * name_length].decode("utf-16-le", "replace")
        yield off, end, name


def checksum(entries):
    total = 0
    for i, byte in enumerate(entries):
        if i in (2, 3):
            continue
        total = (((total & 1) << 15) | (total >> 1)) + byte
        total &= 0xFFFF
    return total


def stamp(value):
    date, time = value >> 16, value & 0xFFFF
    return "%04d-%02d-%02d %02d:%02d:%02d" % (
        1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, 2 * (time & 31))


def main():
    path, wanted = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        image = bytearray(f.read())
    found = [(off, end) for off, end, name in entry_sets(image) if name == wanted]
    if len(found) != 1:
        print("%s: %d entries named %s" % (path, len(found), wanted), file=sys.stderr)
        return 1
    off, end = found[0]
    if len(sys.argv) == 3:
        attributes, = struct.unpack_from("<H", image, off + 4)
        modified, accessed = struct.unpack_from("<I", image, off + 12)[0], struct.unpack_from("<I", image, off + 16)[0]
        print("%02x %s %s" % (attributes & 0xFF, stamp(modified), stamp(accessed)))
        return 0
    struct.pack_into("<H", image, off + 4, int(sys.argv[3], 16))
    struct.pack_into("<H", image, off + 2, checksum(image[off:end]))
    with open(path, "r+b") as f:
        f.seek(off)
        f.write(image[off:end])
    return 0


if __name__ == "__main__":
    sys.exit(main())
