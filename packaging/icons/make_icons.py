#!/usr/bin/env python3
"""Makes every icon file of the app from its one SVG.

    make_icons.py --svg icon.svg --rsvg-convert /usr/bin/rsvg-convert --out DIR --hicolor 16 32 ...

Writes into DIR:
  hicolor/<n>.png        one square PNG per --hicolor size, for the freedesktop icon theme;
  icons/32x32.png, icons/128x128.png, icons/128x128@2x.png (256 px),
  icons/icon.icns        the sizes a macOS bundle shows, in the PNG-based entries of the format;
  icons/icon.ico         the sizes Windows shows from 100 % to 250 % scaling, as PNG entries.

Both containers are simple: a header, then a table of entries (.ico) or a run of tagged chunks
(.icns), each holding one PNG.  Every PNG rsvg-convert writes is checked to be the size asked
for before it goes in, so a container never holds an entry whose header lies about its image.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

# The .icns chunk types that carry PNG data, by the pixel size of their image.  A size appears
# more than once where macOS asks for it both as a 1x image and as the 2x image of half the
# size (ic11 is 16 pt at 2x, and so on).
ICNS_TYPES = [
    (b"icp4", 16),
    (b"icp5", 32),
    (b"ic11", 32),
    (b"ic12", 64),
    (b"ic07", 128),
    (b"ic13", 256),
    (b"ic08", 256),
    (b"ic14", 512),
    (b"ic09", 512),
    (b"ic10", 1024),
]

# Windows picks 16, 20, 24, 32, 40 and 48 for lists and title bars at 100-250 % scaling, 64
# for some dialogs and 256 for large views and the taskbar's previews.
ICO_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]

# The three PNG files a bundle's configuration names beside the two containers.
NAMED_PNGS = [("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)]

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(data):
    """(width, height) from a PNG's IHDR chunk, which the format puts first."""
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def render(rsvg_convert, svg, size, scratch):
    path = os.path.join(scratch, f"{size}.png")
    if not os.path.exists(path):
        subprocess.run([rsvg_convert, "--width", str(size), "--height", str(size),
                        "--keep-aspect-ratio", "--output", path, svg], check=True)
    with open(path, "rb") as f:
        data = f.read()
    if png_size(data) != (size, size):
        raise ValueError(f"rsvg-convert made {png_size(data)} for {size}x{size}")
    return data


def icns(images):
    """images: [(type, png bytes)] -> the .icns file.  Lengths count their own 8-byte header."""
    chunks = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in images)
    return b"icns" + struct.pack(">I", 8 + len(chunks)) + chunks


def ico(images):
    """images: [(size, png bytes)] -> the .ico file: ICONDIR, one ICONDIRENTRY per image, the
    images.  A size of 256 is written as 0 in the one-byte width and height fields."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, data in images:
        side = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + entries + b"".join(data for _, data in images)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--svg", required=True)
    parser.add_argument("--rsvg-convert", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--hicolor", type=int, nargs="+", required=True)
    args = parser.parse_args(argv)

    with tempfile.TemporaryDirectory() as scratch:
        png = lambda size: render(args.rsvg_convert, args.svg, size, scratch)
        for size in args.hicolor:
            write(os.path.join(args.out, "hicolor", f"{size}.png"), png(size))
        for name, size in NAMED_PNGS:
            write(os.path.join(args.out, "icons", name), png(size))
        write(os.path.join(args.out, "icons", "icon.icns"),
              icns([(kind, png(size)) for kind, size in ICNS_TYPES]))
        write(os.path.join(args.out, "icons", "icon.ico"), ico([(size, png(size)) for size in ICO_SIZES]))


if __name__ == "__main__":
    main(sys.argv[1:])
