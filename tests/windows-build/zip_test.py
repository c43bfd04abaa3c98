"""What the Windows zip holds, read from the files as Windows reads them:
- the program's version resource, as Explorer's Properties dialog shows it:
  the file and product versions, both the numbers and the texts, are VERSION
  (four numbers);
- the program's icon, IDI_ICON1 (the name Qt gives its windows' icon), in
  every size from 16 to 256 pixels;
- ASLR with high-entropy addresses and DEP in the header of the .exe and of
  every DLL, and no time stamp there, so that the same source gives the
  same bytes;
- the licences of the program, of Qt and of the MinGW runtime, and Qt's
  notice names the Qt that Qt6Core.dll's version resource gives;
- the zip is no larger than its budget of 12 MB (MOST_BYTES).

Usage: zip_test.py ZIP VERSION
"""

import os
import re
import struct
import sys
import zipfile

MOST_BYTES = 12_000_000
RT_GROUP_ICON = 14
RT_VERSION = 16
# DllCharacteristics: high-entropy 64-bit ASLR, ASLR, DEP.
HARDENING = {0x20: "HIGH_ENTROPY_VA", 0x40: "DYNAMIC_BASE", 0x100: "NX_COMPAT"}
ICON_SIZES = {16, 24, 32, 48, 256}
LICENSES = ["LICENSE.txt", "licenses/Qt.txt", "licenses/Qt-copyright.txt", "licenses/LGPL-3.0.txt",
            "licenses/GPL-3.0.txt", "licenses/MinGW-runtime.txt", "licenses/MinGW-w64.txt"]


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
        self.dll_characteristics, = struct.unpack_from("<H", data, optional + 70)
        self.time_stamp, = struct.unpack_from("<I", data, pe + 8)
        self.resources, _ = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
        self.sections = [struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
                         for i in range(sections)]

    def offset(self, rva):
        for _, virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw
        sys.exit(f"FAIL: address {rva:#x} is in no section")

    def entries(self, directory):
        """(id or name, offset of the entry's target, whether it is a directory)."""
        base = self.offset(self.resources)
        named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
            if name & 0x80000000:
                length, = struct.unpack_from("<H", self.data, base + (name & 0x7FFFFFFF))
                at = base + (name & 0x7FFFFFFF) + 2
                name = self.data[at:at + 2 * length].decode("utf-16-le")
            yield name, target & 0x7FFFFFFF, bool(target & 0x80000000)

    def resource(self, kind, name=None):
        """The data of the resource of that type and name (or the first)."""
        if not self.resources:
            sys.exit("FAIL: no resources")
        types = {entry: target for entry, target, _ in self.entries(0)}
        if kind not in types:
            sys.exit(f"FAIL: no resource of type {kind}")
        names = {entry: target for entry, target, _ in self.entries(types[kind])}
        if name is not None and name not in names:
            sys.exit(f"FAIL: no resource {name!r} of type {kind}, only {list(names)}")
        directory = names[name] if name is not None else next(iter(names.values()))
        while True:  # the language level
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


def version_info(image):
    """The version resource's file and product versions, as numbers, and its
    texts by name."""
    key, fixed, children = parse_block(image.resource(RT_VERSION))
    if key != "VS_VERSION_INFO" or len(fixed) != 52:
        sys.exit(f"FAIL: the version resource starts with {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        sys.exit("FAIL: no fixed file information")
    numbers = {what: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
               for what, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls))}
    strings = {}
    for block, _, tables in children:
        if block == "StringFileInfo":
            for _, _, entries in tables:
                for name, value, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return numbers, strings


def check_version(image, version):
    numbers = tuple(int(part) for part in version.split("."))
    if len(numbers) != 4:
        sys.exit(f"FAIL: {version} is not four numbers")
    shown, strings = version_info(image)
    for what in ("file", "product"):
        if shown[what] != numbers:
            sys.exit(f"FAIL: {what} version is {'.'.join(map(str, shown[what]))}")
    for name in ("FileVersion", "ProductVersion"):
        if strings.get(name) != version:
            sys.exit(f"FAIL: {name} reads {strings.get(name)!r}")
    print(f"ok: file and product version {version}")


def check_qt_version(files):
    """The Qt in the zip is the one its notice names."""
    named = re.search(rb"are Qt\s+(\d+\.\d+\.\d+),", files["licenses/Qt.txt"])
    if not named:
        sys.exit("FAIL: licenses/Qt.txt names no Qt version")
    numbers, strings = version_info(Image(files["Qt6Core.dll"]))
    inside = strings.get("ProductVersion")
    if numbers["product"] != (*map(int, named.group(1).split(b".")), 0):
        sys.exit(f"FAIL: Qt6Core.dll is Qt {inside}, licenses/Qt.txt names {named.group(1).decode()}")
    print(f"ok: Qt6Core.dll is Qt {inside} ({strings.get('FileDescription')}), as licenses/Qt.txt says")


def check_icon(image):
    group = image.resource(RT_GROUP_ICON, "IDI_ICON1")
    _, kind, count = struct.unpack_from("<HHH", group)
    if kind != 1:
        sys.exit("FAIL: IDI_ICON1 is not an icon")
    sizes = {struct.unpack_from("<B", group, 6 + 14 * i)[0] or 256 for i in range(count)}
    if not ICON_SIZES <= sizes:
        sys.exit(f"FAIL: the icon has the sizes {sorted(sizes)}, not all of {sorted(ICON_SIZES)}")
    print(f"ok: icon IDI_ICON1 in {count} sizes, {min(sizes)} to {max(sizes)} pixels")


def main(zip_path, version):
    with zipfile.ZipFile(zip_path) as archive:
        top = archive.namelist()[0].split("/")[0] + "/"
        files = {name[len(top):]: archive.read(name) for name in archive.namelist() if not name.endswith("/")}
    program = Image(files["orvelin-rating-calc.exe"])
    check_version(program, version)
    check_icon(program)

    binaries = [name for name in files if name.endswith((".exe", ".dll"))]
    for name in binaries:
        missing = [flag for bit, flag in HARDENING.items() if not Image(files[name]).dll_characteristics & bit]
        if missing:
            sys.exit(f"FAIL: {name} lacks {', '.join(missing)}")
        if Image(files[name]).time_stamp != 0:
            sys.exit(f"FAIL: {name} carries a time stamp")
    print(f"ok: {len(binaries)} executables and DLLs, each with {', '.join(HARDENING.values())} "
          "and no time stamp")

    for name in LICENSES:
        if not files.get(name, b"").strip():
            sys.exit(f"FAIL: no {name} in the zip")
    if b"qt6-base" not in files["licenses/Qt.txt"]:
        sys.exit("FAIL: licenses/Qt.txt does not say which Qt it is")
    print(f"ok: the licences: {', '.join(LICENSES)}")
    check_qt_version(files)

    size = os.path.getsize(zip_path)
    if size > MOST_BYTES:
        sys.exit(f"FAIL: the zip is {size:,} bytes, more than {MOST_BYTES:,}")
    print(f"ok: the zip is {size:,} bytes, within {MOST_BYTES:,}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
