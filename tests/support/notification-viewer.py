#!/usr/bin/python3
"""Shows one notification the way a desktop's notification bubble does, so a test can see and
keep a picture of what the user would see.  The notification is the one the stand-in server
recorded (desktop-services.py); like a notification server, the viewer takes the app's name
from it and the icon from the desktop entry named in its "desktop-entry" hint (an "app_icon" or
"image-path" wins when the app sent one), looked up in the icon theme through XDG_DATA_DIRS.

    notification-viewer.py '<the recorded notification as JSON>'

stdout, one JSON line once the window is up:
  {"event": "shown", "entry": <the desktop entry's file or null>, "icon_name": ...,
   "icon_file": <the icon file the theme gave, or null>}
It runs until it is stopped.
"""

import json
import sys

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402

ICON_SIZE = 48


def icon_for(notification):
    """(entry file, icon) as a notification server finds them."""
    hints = notification.get("hints") or {}
    explicit = notification.get("app_icon") or hints.get("image-path") or ""
    entry_id = hints.get("desktop-entry")
    info = Gio.DesktopAppInfo.new(f"{entry_id}.desktop") if entry_id else None
    entry = info.get_filename() if info else None
    if explicit:
        return entry, Gio.ThemedIcon.new(explicit) if "/" not in explicit else Gio.FileIcon.new(Gio.File.new_for_path(explicit))
    return entry, info.get_icon() if info else None


def main():
    notification = json.loads(sys.argv[1])
    GLib.set_prgname("tm-notification-viewer")
    app = Gtk.Application(application_id="test.tallowmere.NotificationViewer",
                          flags=Gio.ApplicationFlags.NON_UNIQUE)

    def activate(application):
        entry, gicon = icon_for(notification)
        window = Gtk.ApplicationWindow(application=application, title="Notification")
        window.set_default_size(440, 160)
        row = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL, spacing=16)
        for side in ("top", "bottom", "start", "end"):
            getattr(row, f"set_margin_{side}")(20)
        image = Gtk.Image.new_from_gicon(gicon) if gicon else Gtk.Image.new_from_icon_name("image-missing")
        image.set_pixel_size(ICON_SIZE)
        image.set_valign(Gtk.Align.START)
        row.append(image)
        texts = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=4, hexpand=True)
        for text, markup in ((notification.get("app_name", ""), "<small>{}</small>"),
                             (notification.get("summary", ""), "<b>{}</b>"),
                             (notification.get("body", ""), "{}")):
            label = Gtk.Label(xalign=0, wrap=True, max_width_chars=40)
            label.set_markup(markup.format(GLib.markup_escape_text(text)))
            texts.append(label)
        row.append(texts)
        window.set_child(row)
        window.present()

        icon_file = None
        if gicon:
            theme = Gtk.IconTheme.get_for_display(window.get_display())
            paintable = theme.lookup_by_gicon(gicon, ICON_SIZE, 1, Gtk.TextDirection.NONE, 0)
            found = paintable.get_file() if paintable else None
            icon_file = found.get_path() if found else None
        icon_name = gicon.get_names()[0] if isinstance(gicon, Gio.ThemedIcon) else None
        print(json.dumps({"event": "shown", "entry": entry, "icon_name": icon_name, "icon_file": icon_file}),
              flush=True)

    app.connect("activate", activate)
    app.run([sys.argv[0]])


if __name__ == "__main__":
    main()
