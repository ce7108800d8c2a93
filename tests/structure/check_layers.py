#!/usr/bin/env python3
"""Checks that includes run one way: down the layers named in the build.

usage: check_layers.py <shell/src> <layer> [<layer> ...]
       check_layers.py --glue <shell/src/platform/gtk> <layer> [<layer> ...]

Each layer is a place, or several separated by spaces (peers, which include neither the other),
bottom first.  A file may include headers of its own place and of places in lower layers.

The core (first form): each place is a folder of shell/src.  No core file includes a header of
GTK, GLib, GIO or WebKit, and every folder of shell/src that holds C++ must be a layer, except
platform/ (the GTK layer on top) and bridge/.

The GTK layer (--glue): each place is a folder of platform/gtk (a room) or a file of its root
named without its ending (the application's own pieces).  Its includes of the core and of the
toolkit are free; its includes of "platform/gtk/..." must run down, and every file of it must
belong to a layer.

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
GLUE_PREFIX = "platform/gtk/"


def layer_ranks(layers):
    ranks = {}
    for rank, layer in enumerate(layers):
        for place in layer.split():
            if place in ranks:
                raise SystemExit(f"check_layers: {place} is named twice")
            ranks[place] = rank
    return ranks


def includes(path):
    lines = path.read_text(encoding="utf-8").splitlines()
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1) == '"', match.group(2)


def sources(folder):
    return [p for p in sorted(folder.rglob("*")) if p.suffix in {".h", ".cpp"}]


def core_violations(src, ranks):
    found = []
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    for folder in sorted(folders - OUTSIDE_CORE - ranks.keys()):
        if any(src.joinpath(folder).rglob("*.[ch]*")):
            found.append(f"{src / folder}: a core folder missing from the layer list")
    for folder in sorted(ranks.keys() - folders):
        found.append(f"{src / folder}: a layer with no folder")
    for folder, rank in ranks.items():
        for path in sources(src.joinpath(folder)):
            for number, quoted, header in includes(path):
                where = f"{path}:{number}"
                if TOOLKIT.search(header):
                    found.append(f"{where}: the core includes a toolkit header <{header}>")
                    continue
                target = header.split("/", 1)[0] if "/" in header else None
                if not quoted or target is None:
                    continue
                if target in OUTSIDE_CORE:
                    found.append(f"{where}: {folder}/ includes {header}, outside the core")
                elif target in ranks and target != folder and ranks[target] >= rank:
                    relation = "a peer" if ranks[target] == rank else "a layer above"
                    found.append(f"{where}: {folder}/ includes {header}, {relation}")
    return found


def glue_place(relative):
    """The place a file of the GTK layer belongs to: its room, or its own name at the root."""
    parts = pathlib.PurePosixPath(relative).parts
    return parts[0] if len(parts) > 1 else pathlib.PurePosixPath(relative).stem


def glue_violations(glue, ranks):
    found = []
    seen = set()
    for path in sources(glue):
        place = glue_place(path.relative_to(glue).as_posix())
        seen.add(place)
        if place not in ranks:
            found.append(f"{path}: in no layer of the GTK layer")
            continue
        for number, quoted, header in includes(path):
            if not quoted or not header.startswith(GLUE_PREFIX):
                continue
            target = glue_place(header[len(GLUE_PREFIX) :])
            where = f"{path}:{number}"
            if target not in ranks:
                found.append(f"{where}: includes {header}, in no layer")
            elif target != place and ranks[target] >= ranks[place]:
                relation = "a peer" if ranks[target] == ranks[place] else "a layer above"
                found.append(f"{where}: {place} includes {header}, {relation}")
    for place in sorted(ranks.keys() - seen):
        found.append(f"{glue / place}: a layer with no file")
    return found


def main(argv):
    glue = len(argv) > 1 and argv[1] == "--glue"
    args = argv[2:] if glue else argv[1:]
    if len(args) < 2:
        raise SystemExit(__doc__)
    root = pathlib.Path(args[0])
    ranks = layer_ranks(args[1:])
    found = glue_violations(root, ranks) if glue else core_violations(root, ranks)
    for line in found:
        print(line)
    which = "the GTK layer's" if glue else "the core's"
    print(f"{len(found)} layer violations" if found else f"{which} includes run down the layers")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
