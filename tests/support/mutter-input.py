#!/usr/bin/python3
"""A user's hands and eyes on a headless mutter, through its own D-Bus interfaces on the
session bus that DBUS_SESSION_BUS_ADDRESS names.

It opens a remote-desktop session (org.gnome.Mutter.RemoteDesktop) with a screen-cast stream
of the whole monitor (org.gnome.Mutter.ScreenCast) tied to it: absolute pointer positions are
given in the stream's coordinates, and the stream is a PipeWire node a screenshot is taken from.

    mutter-input.py

stdout: "ready NODE" once the session runs (NODE: the stream's PipeWire node id), then one
        "ok" or "error MESSAGE" per command.
stdin:  one command a line:
          key KEYSYM PRESSED        (KEYSYM a number, PRESSED 1 or 0)
          motion X Y                (absolute, in screen pixels)
          button CODE PRESSED       (CODE: a Linux input event code, 272 for the left button)
        end of input stops the session and quits.
"""

import sys

from gi.repository import Gio, GLib

RD = "org.gnome.Mutter.RemoteDesktop"
SC = "org.gnome.Mutter.ScreenCast"

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, interface, method, args=None, name=RD):
    return bus.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 10000, None).unpack()


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def open_session():
    (session,) = call("/org/gnome/Mutter/RemoteDesktop", RD, "CreateSession")
    (session_id,) = call(session, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", (RD + ".Session", "SessionId")))
    (cast,) = call("/org/gnome/Mutter/ScreenCast", SC, "CreateSession",
                   GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)), SC)
    # The primary monitor, without the pointer drawn into the pictures.
    (stream,) = call(cast, SC + ".Session", "RecordMonitor",
                     GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})), SC)
    node = {}
    loop = GLib.MainLoop()

    def added(_conn, _sender, _path, _iface, _signal, params):
        node["id"] = params.unpack()[0]
        loop.quit()

    bus.signal_subscribe(SC, SC + ".Stream", "PipeWireStreamAdded", stream, None, Gio.DBusSignalFlags.NONE, added)
    call(session, RD + ".Session", "Start")
    GLib.timeout_add_seconds(10, loop.quit)
    loop.run()
    if "id" not in node:
        raise RuntimeError("the screen-cast stream never reached PipeWire")
    return session, stream, node["id"]


def main():
    session, stream, node = open_session()
    say(f"ready {node}")
    target = RD + ".Session"
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "key":
                call(session, target, "NotifyKeyboardKeysym",
                     GLib.Variant("(ub)", (int(words[1]), words[2] == "1")))
            elif words[0] == "motion":
                call(session, target, "NotifyPointerMotionAbsolute",
                     GLib.Variant("(sdd)", (stream, float(words[1]), float(words[2]))))
            elif words[0] == "button":
                call(session, target, "NotifyPointerButton", GLib.Variant("(ib)", (int(words[1]), words[2] == "1")))
            else:
                raise ValueError(f"unknown command {words[0]}")
            say("ok")
        except Exception as error:  # noqa: BLE001 - every failure goes back to the caller
            say(f"error {error}".replace("\n", " "))
    call(session, target, "Stop")


if __name__ == "__main__":
    main()
