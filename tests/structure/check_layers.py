#!/usr/bin/env python3
"""Checks that the core's includes run one way: down the layers named in shell/CMakeLists.txt.

usage: check_layers.py <shell/src> <layer> [<layer> ...]

Each layer is a folder of shell/src, or several separated by spaces (peers, which include neither
the other), bottom first.  A core file may include headers of its own folder and of folders in
lower layers, and no header of GTK, GLib, GIO or WebKit.  Every folder of shell/src that holds
C++ must be a layer, except platform/ (the GTK layer on top, which may include anything).
Prints each violation as "file:line: message" and exits 1 when there is any.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Toolkit headers the core never sees: the platform layer is the only place for them.
TOOLKIT = re.compile(r"^(gtk|gdk|gsk|glib|gio|gobject|webkit|jsc|libsoup|X11)[/-]|^glib\.h$")
# Folders of shell/src that are not layers of the core.
OUTSIDE_CORE = {"platform", "bridge"}


def layer_ranks(layers):
    ranks = {}
    for rank, layer in enumerate(layers):
        for folder in layer.split():
            if folder in ranks:
                raise SystemExit(f"check_layers: {folder} is named twice")
            ranks[folder] = rank
    return ranks


def violations(src, ranks):
    found = []
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    for folder in sorted(folders - OUTSIDE_CORE - ranks.keys()):
        if any(src.joinpath(folder).rglob("*.[ch]*")):
            found.append(f"{src / folder}: a core folder missing from the layer list")
    for folder in sorted(ranks.keys() - folders):
        found.append(f"{src / folder}: a layer with no folder")
    for folder, rank in ranks.items():
        for path in sorted(src.joinpath(folder).rglob("*")):
            if path.suffix not in {".h", ".cpp"}:
                continue
            lines = path.read_text(encoding="utf-8").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(2)
                where = f"{path}:{number}"
                if TOOLKIT.search(header):
                    found.append(f"{where}: the core includes a toolkit header <{header}>")
                    continue
                target = header.split("/", 1)[0] if "/" in header else None
                if match.group(1) != '"' or target is None:
                    continue
                if target in OUTSIDE_CORE:
                    found.append(f"{where}: {folder}/ includes {header}, outside the core")
                elif target in ranks and target != folder and ranks[target] >= rank:
                    relation = "a peer" if ranks[target] == rank else "a layer above"
                    found.append(f"{where}: {folder}/ includes {header}, {relation}")
    return found


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    src = pathlib.Path(argv[1])
    found = violations(src, layer_ranks(argv[2:]))
    for line in found:
        print(line)
    print(f"{len(found)} layer violations" if found else "the core's includes run down the layers")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
