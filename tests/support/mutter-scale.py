#!/usr/bin/python3
"""Sets the scale of headless mutter's one monitor through its display configuration interface
(org.gnome.Mutter.DisplayConfig) on the session bus DBUS_SESSION_BUS_ADDRESS names, as GNOME's
display settings do.

    mutter-scale.py SCALE

Exits with 0 once mutter has taken the scale; with 3 and the scales the monitor's mode has when
SCALE is not one of them (fractional scales need the experimental feature
scale-monitor-framebuffer); with 1 on any other failure.
"""

import sys

from gi.repository import Gio, GLib

NAME = "org.gnome.Mutter.DisplayConfig"
PATH = "/org/gnome/Mutter/DisplayConfig"
TEMPORARY = 1  # the method that is not written to monitors.xml

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(method, args=None):
    return bus.call_sync(NAME, PATH, NAME, method, args, None, Gio.DBusCallFlags.NONE, 10000, None).unpack()


def main():
    wanted = float(sys.argv[1])
    serial, monitors, _logical, _properties = call("GetCurrentState")
    (connector, _vendor, _product, _serial), modes, _monitor_properties = monitors[0]
    mode = next((m for m in modes if m[6].get("is-current")), modes[0])
    mode_id, supported = mode[0], mode[5]
    scale = next((s for s in supported if abs(s - wanted) < 0.01), None)
    if scale is None:
        print(" ".join(f"{s:g}" for s in supported))
        return 3
    config = [(0, 0, scale, 0, True, [(connector, mode_id, {})])]
    call("ApplyMonitorsConfig", GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, TEMPORARY, config, {})))
    return 0


if __name__ == "__main__":
    sys.exit(main())
