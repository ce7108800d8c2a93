#!/usr/bin/python3
"""A file manager's side of a drag: a small GTK 4 window that offers a real file, as a
GdkFileList (text/uri-list on the wire), to whatever it is dragged onto.

    drag-source.py FILE

The window's class is tm-drag-source; stdout says {"event": "ready"} once it is on screen and
{"event": "drag-begin"} and {"event": "drag-end", "deleted": ...} as a drag goes.
"""

import json
import sys

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, Gio, GLib, GObject, Gtk  # noqa: E402


def say(**event):
    print(json.dumps(event), flush=True)


def main():
    path = sys.argv[1]
    GLib.set_prgname("tm-drag-source")
    app = Gtk.Application(application_id=None, flags=Gio.ApplicationFlags.NON_UNIQUE)

    def prepare(source, x, y):
        files = Gdk.FileList.new_from_list([Gio.File.new_for_path(path)])
        return Gdk.ContentProvider.new_for_value(GObject.Value(Gdk.FileList, files))

    def activate(application):
        window = Gtk.ApplicationWindow(application=application, title="Drag source")
        window.set_default_size(240, 180)
        label = Gtk.Label(label=GLib.path_get_basename(path))
        label.set_vexpand(True)
        label.set_hexpand(True)
        source = Gtk.DragSource(actions=Gdk.DragAction.COPY)
        source.connect("prepare", prepare)
        source.connect("drag-begin", lambda *_: say(event="drag-begin"))
        source.connect("drag-end", lambda s, d, deleted: say(event="drag-end", deleted=deleted))
        label.add_controller(source)
        window.set_child(label)
        window.connect("map", lambda *_: GLib.timeout_add(300, lambda: say(event="ready")))
        window.present()

    app.connect("activate", activate)
    app.run([])


if __name__ == "__main__":
    main()
