#!/usr/bin/python3
"""A stand-in for the desktop's settings portal, on the session bus that
DBUS_SESSION_BUS_ADDRESS names.

It owns org.freedesktop.portal.Desktop and serves org.freedesktop.portal.Settings at
/org/freedesktop/portal/desktop with one setting, org.freedesktop.appearance color-scheme, the
way the real portal does: ReadOne gives the value in a variant, Read (the only method of
portals before version 2) in a variant inside a variant, and a change comes as SettingChanged.

    settings-portal.py COLOR_SCHEME [--without-read-one]

stdout: "ready" once the name is owned, then "call METHOD NAMESPACE KEY" for every read.
stdin:  a number on a line becomes the colour scheme and is signalled; end of input quits.
"""

import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"

READ_ONE = """
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>"""

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>%s
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>"""


def say(line):
    print(line, flush=True)


def main():
    scheme = int(sys.argv[1])
    read_one = "--without-read-one" not in sys.argv[2:]
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE % (READ_ONE if read_one else ""))
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        namespace, key = parameters.unpack()
        say(f"call {method} {namespace} {key}")
        if (namespace, key) != (NAMESPACE, KEY):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound",
                                         "Requested setting not found")
            return
        value = GLib.Variant("u", scheme)
        if method == "Read":
            value = GLib.Variant("v", value)
        invocation.return_value(GLib.Variant("(v)", (value,)))

    def on_get_property(connection, sender, path, interface, name):
        return GLib.Variant("u", 2 if read_one else 1)

    bus.register_object(PATH, info.interfaces[0], on_call, on_get_property, None)

    def on_input(channel, condition):
        nonlocal scheme
        if condition & GLib.IO_IN:
            status, line, _, _ = channel.read_line()
            if status == GLib.IOStatus.NORMAL and line.strip():
                scheme = int(line)
                bus.emit_signal(None, PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                                GLib.Variant("(ssv)", (NAMESPACE, KEY, GLib.Variant("u", scheme))))
                bus.flush_sync(None)
                say(f"changed {scheme}")
                return True
            if status == GLib.IOStatus.NORMAL:
                return True
        loop.quit()
        return False

    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)

    def on_name_lost(connection, name):
        say(f"lost {name}")
        loop.quit()

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                   lambda *_: say("ready"), on_name_lost)
    loop.run()


if __name__ == "__main__":
    main()
