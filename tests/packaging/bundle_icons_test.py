#!/usr/bin/python3
"""The five icon files a bundle's configuration names, as the build makes them: the PNGs are the
size their names say, and the two containers are well formed and hold every size a macOS and
a Windows build show, each entry's image the size its entry declares.  The .ico is read back
with icoutils and the .icns with libicns's lister as well as here, so a fault of our writer
that a reader of our own would share still shows.

    bundle_icons_test.py <build dir>
"""

import os
import re
import struct
import unittest

import support

# Apple's PNG-carrying .icns types and the pixel size of each (the @2x types carry twice the
# point size).  A macOS bundle shows 16, 32, 128, 256 and 512 points at 1x and 2x.
ICNS_SIZES = {
    b"icp4": 16, b"icp5": 32, b"ic11": 32, b"ic12": 64, b"ic07": 128,
    b"ic13": 256, b"ic08": 256, b"ic14": 512, b"ic09": 512, b"ic10": 1024,
}
# Windows: 16 to 48 for 100-250 % scaling of small icons, 64, and 256 for large views.
ICO_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]


def icns_entries(data):
    """[(type, image bytes)] of an .icns file; fails on a length that does not add up."""
    if data[:4] != b"icns":
        raise AssertionError("no icns magic")
    (total,) = struct.unpack(">I", data[4:8])
    if total != len(data):
        raise AssertionError(f"the header says {total} bytes, the file has {len(data)}")
    entries, at = [], 8
    while at < total:
        kind = data[at:at + 4]
        (length,) = struct.unpack(">I", data[at + 4:at + 8])
        if length < 8 or at + length > total:
            raise AssertionError(f"entry {kind!r} overruns the file")
        entries.append((kind, data[at + 8:at + length]))
        at += length
    return entries


def ico_entries(data):
    """[(declared width, declared height, image bytes)] of an .ico file (0 stands for 256)."""
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if (reserved, kind) != (0, 1):
        raise AssertionError("no icon directory")
    entries = []
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        if offset + size > len(data):
            raise AssertionError(f"entry {i} overruns the file")
        entries.append((width or 256, height or 256, data[offset:offset + size]))
    return entries


class BundleIconsTest(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(support.build_dir(), "packaging", "icons", "icons")

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_pngs_are_the_size_their_names_say(self):
        for name, size in [("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)]:
            with self.subTest(name):
                self.assertEqual(support.png_size(self.read(name)), (size, size))

    def test_icns_holds_every_macos_size(self):
        entries = icns_entries(self.read("icon.icns"))
        self.assertEqual(sorted(kind for kind, _ in entries), sorted(ICNS_SIZES))
        for kind, image in entries:
            with self.subTest(kind.decode()):
                self.assertEqual(support.png_size(image), (ICNS_SIZES[kind],) * 2)
        # libicns walks the same chunks and must find as many.
        status, listing = support.output_of(["icns2png", "-l", os.path.join(self.dir, "icon.icns")])
        self.assertEqual(status, 0, listing)
        self.assertIn(f"{len(ICNS_SIZES)} elements total found", listing)

    def test_ico_holds_every_windows_size(self):
        entries = ico_entries(self.read("icon.ico"))
        self.assertEqual([w for w, _, _ in entries], ICO_SIZES)
        for width, height, image in entries:
            with self.subTest(size=width):
                self.assertEqual(support.png_size(image), (width, height))
        status, listing = support.output_of(["icotool", "--list", os.path.join(self.dir, "icon.ico")])
        self.assertEqual(status, 0, listing)
        listed = [(int(w), int(h)) for w, h in re.findall(r"--width=(\d+) --height=(\d+)", listing)]
        self.assertEqual(listed, [(n, n) for n in ICO_SIZES])


if __name__ == "__main__":
    support.main()
