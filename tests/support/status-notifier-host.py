#!/usr/bin/python3
"""A panel's side of status icons, on the bus that DBUS_SESSION_BUS_ADDRESS names: it owns
org.kde.StatusNotifierWatcher and serves the watcher's interface at /StatusNotifierWatcher,
says a host is there (or not yet), records every item that registers, and reads each item and
its menu (com.canonical.dbusmenu) the way a panel does; it clicks a menu item or the icon when
told.

    status-notifier-host.py [--no-host]

--no-host: IsStatusNotifierHostRegistered is false until {"host": true} comes on stdin.

stdout, one JSON object a line: {"event": "ready"} once the name is owned, then
  {"event": "registered", "service": ..., "sender": ..., "name": ..., "path": ...}
  {"event": "item", "name": ..., "properties": {...}, "menu": {"revision": n, "items": [...]}}
      items: [{"id": n, "label": ..., "enabled": ..., "visible": ..., "type": ...}],
      need_update: AboutToShow(0), labels: {"<id>": {"label": ...}} from GetGroupProperties
  {"event": "tooltip", "name": ..., "tooltip": [icon, pixmaps, title, description]}
  {"event": "layout", "name": ..., "menu": {...}}
  {"event": "clicked", "id": n} or {"event": "clicked", "id": n, "error": ...}
  {"event": "activated"} or {"event": "activated", "error": ...}
  {"event": "gone", "name": ...} when a registered item's owner leaves the bus
  {"event": "host"} once a host is registered after --no-host
stdin, one JSON object a line:
  {"click": id}        Event(id, "clicked", 0, 0) on the newest item's menu
  {"activate": true}   Activate(0, 0) on the newest item
  {"host": true}       a host registers: the property turns true, StatusNotifierHostRegistered
end of input quits.
"""

import json
import sys

from gi.repository import Gio, GLib

from bus_events import plain, say

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"
ITEM_PATH = "/StatusNotifierItem"

INTERFACE = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem">
      <arg type="s" name="service" direction="in"/>
    </method>
    <method name="RegisterStatusNotifierHost">
      <arg type="s" name="service" direction="in"/>
    </method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered">
      <arg type="s" name="service"/>
    </signal>
    <signal name="StatusNotifierItemUnregistered">
      <arg type="s" name="service"/>
    </signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>"""


def main():
    host = "--no-host" not in sys.argv[1:]
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()
    # Registered items as "name path", in order; the newest is the one orders go to.
    items = []
    watches = {}

    def call(name, path, interface, method, args, reply_type):
        return bus.call_sync(name, path, interface, method, args,
                             GLib.VariantType(reply_type) if reply_type else None,
                             Gio.DBusCallFlags.NONE, 5000, None)

    def read_menu(name, menu_path):
        revision, layout = call(name, menu_path, MENU, "GetLayout",
                                GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()
        _, _, children = layout
        entries = []
        for child in children:
            child_id, properties, _ = child
            entries.append({"id": child_id, **plain(properties)})
        # What another kind of panel asks before it opens the menu: whether to fetch it again,
        # and the labels alone, by id.
        (need_update,) = call(name, menu_path, MENU, "AboutToShow", GLib.Variant("(i)", (0,)),
                              "(b)").unpack()
        (group,) = call(name, menu_path, MENU, "GetGroupProperties",
                        GLib.Variant("(aias)", ([e["id"] for e in entries], ["label"])),
                        "(a(ia{sv}))").unpack()
        return {"revision": revision, "items": entries, "need_update": need_update,
                "labels": {str(item_id): plain(props) for item_id, props in group}}

    def read_item(name, path):
        (properties,) = call(name, path, PROPERTIES, "GetAll", GLib.Variant("(s)", (ITEM,)),
                             "(a{sv})").unpack()
        menu = read_menu(name, properties["Menu"]) if "Menu" in properties else None
        return properties, menu

    def follow(name, path):
        def on_item_signal(connection, sender, object_path, interface, signal, parameters):
            if signal in ("NewToolTip", "NewTitle", "NewIcon"):
                (tooltip,) = call(name, path, PROPERTIES, "Get",
                                  GLib.Variant("(ss)", (ITEM, "ToolTip")), "(v)").unpack()
                say(event="tooltip", name=name, tooltip=plain(tooltip))

        def on_menu_signal(connection, sender, object_path, interface, signal, parameters):
            properties, menu = read_item(name, path)
            say(event="layout", name=name, menu=menu)

        bus.signal_subscribe(name, ITEM, None, path, None, Gio.DBusSignalFlags.NONE,
                             on_item_signal)
        bus.signal_subscribe(name, MENU, "LayoutUpdated", None, None, Gio.DBusSignalFlags.NONE,
                             on_menu_signal)

        def on_vanished(connection, vanished):
            key = f"{name} {path}"
            if key in items:
                items.remove(key)
                say(event="gone", name=name)
                bus.emit_signal(None, PATH, NAME, "StatusNotifierItemUnregistered",
                                GLib.Variant("(s)", (name + path,)))

        watches[name] = Gio.bus_watch_name_on_connection(bus, name, Gio.BusNameWatcherFlags.NONE,
                                                         None, on_vanished)

    def register(sender, service):
        # The item names its bus name, or only its object path on the caller's connection.
        if service.startswith("/"):
            name, path = sender, service
        else:
            name, path = service, ITEM_PATH
        say(event="registered", service=service, sender=sender, name=name, path=path)
        items.append(f"{name} {path}")
        bus.emit_signal(None, PATH, NAME, "StatusNotifierItemRegistered",
                        GLib.Variant("(s)", (name + path,)))
        try:
            properties, menu = read_item(name, path)
            say(event="item", name=name, properties=plain(properties), menu=menu)
        except GLib.Error as error:
            say(event="item", name=name, error=error.message)
        if name not in watches:
            follow(name, path)

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        nonlocal host
        (service,) = parameters.unpack()
        invocation.return_value(None)
        if method == "RegisterStatusNotifierItem":
            # Read the item once the call has returned, as a panel does.
            GLib.idle_add(lambda: register(sender, service) and False)
        elif method == "RegisterStatusNotifierHost" and not host:
            host = True
            bus.emit_signal(None, PATH, NAME, "StatusNotifierHostRegistered", None)

    def on_get(connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [entry.replace(" ", "") for entry in items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", host)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    bus.register_object(PATH, info.interfaces[0], on_call, on_get, None)

    def newest():
        name, path = items[-1].split(" ", 1)
        return name, path

    def async_call(name, path, interface, method, args, report):
        def done(connection, result):
            try:
                connection.call_finish(result)
                report(None)
            except GLib.Error as error:
                report(error.message)

        bus.call(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 5000, None,
                 done)

    def on_input(channel, condition):
        nonlocal host
        if condition & GLib.IO_IN:
            status, line, _, _ = channel.read_line()
            if status == GLib.IOStatus.NORMAL:
                if line.strip():
                    order = json.loads(line)
                    if "click" in order:
                        name, path = newest()
                        (menu_path,) = call(name, path, PROPERTIES, "Get",
                                            GLib.Variant("(ss)", (ITEM, "Menu")), "(v)").unpack()
                        item_id = order["click"]

                        def clicked(error, item_id=item_id):
                            say(event="clicked", id=item_id, **({"error": error} if error else {}))

                        async_call(name, menu_path, MENU, "Event",
                                   GLib.Variant("(isvu)", (item_id, "clicked",
                                                           GLib.Variant("i", 0), 0)), clicked)
                    elif "activate" in order:
                        name, path = newest()
                        async_call(name, path, ITEM, "Activate", GLib.Variant("(ii)", (0, 0)),
                                   lambda error: say(event="activated",
                                                     **({"error": error} if error else {})))
                    elif "host" in order and not host:
                        host = True
                        bus.emit_signal(None, PATH, NAME, "StatusNotifierHostRegistered", None)
                        say(event="host")
                return True
        loop.quit()
        return False

    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)

    def on_name_lost(connection, name):
        say(event="lost", name=name)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                   lambda connection, name: say(event="ready", host=host),
                                   on_name_lost)
    loop.run()


if __name__ == "__main__":
    main()
