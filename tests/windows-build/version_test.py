"""Reads the version resource of a 64-bit Windows executable, as Explorer's
Properties dialog does, and checks that the file and product versions, both
the numbers and the texts, are VERSION (four numbers).

Usage: version_test.py PROGRAM.exe VERSION
"""

import struct
import sys

RT_VERSION = 16


class Image:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            sys.exit("FAIL: not a PE file")
        sections, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            sys.exit("FAIL: not a 64-bit executable")
        self.resources, _ = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
        self.sections = [struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
                         for i in range(sections)]

    def offset(self, rva):
        for _, virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw
        sys.exit(f"FAIL: address {rva:#x} is in no section")

    def entries(self, directory):
        """(id, offset of the entry's target, whether it is a directory)."""
        base = self.offset(self.resources)
        named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
            yield name, target & 0x7FFFFFFF, bool(target & 0x80000000)

    def version_block(self):
        if not self.resources:
            sys.exit("FAIL: no resources")
        types = {name: target for name, target, _ in self.entries(0)}
        if RT_VERSION not in types:
            sys.exit("FAIL: no version resource")
        directory = types[RT_VERSION]
        while True:  # the name level, then the language level
            _, directory, is_directory = next(self.entries(directory))
            if not is_directory:
                break
        rva, size = struct.unpack_from("<II", self.data, self.offset(self.resources) + directory)
        return self.data[self.offset(rva):self.offset(rva) + size]


def parse_block(data, at=0):
    """One version-info block: (key, value bytes, children)."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value = data[value_at:value_at + value_length * (2 if is_text else 1)]
    children = []
    child = (value_at + len(value) + 3) & ~3
    while child < end:
        children.append(parse_block(data, child))
        child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
    return key, value, children


def main(program, version):
    numbers = tuple(int(part) for part in version.split("."))
    if len(numbers) != 4:
        sys.exit(f"FAIL: {version} is not four numbers")
    with open(program, "rb") as f:
        key, fixed, children = parse_block(Image(f.read()).version_block())
    if key != "VS_VERSION_INFO" or len(fixed) != 52:
        sys.exit(f"FAIL: the version resource starts with {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        sys.exit("FAIL: no fixed file information")
    for what, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls)):
        shown = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        if shown != numbers:
            sys.exit(f"FAIL: {what} version is {'.'.join(map(str, shown))}")

    strings = {}
    for block, _, tables in children:
        if block == "StringFileInfo":
            for _, _, entries in tables:
                for name, value, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    for name in ("FileVersion", "ProductVersion"):
        if strings.get(name) != version:
            sys.exit(f"FAIL: {name} reads {strings.get(name)!r}")
    print(f"ok: file and product version {version}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
