#!/usr/bin/python3
"""Stand-ins for the parts of a desktop that an app reaches over the session bus, on the bus
that DBUS_SESSION_BUS_ADDRESS names:

- a notification server: it owns org.freedesktop.Notifications and serves the interface of the
  Desktop Notifications Specification at /org/freedesktop/Notifications (Notify,
  CloseNotification, GetCapabilities, GetServerInformation), recording every notification it
  is given; it clicks one (ActionInvoked) when told;
- a dock's side of the launcher entry API: it listens for com.canonical.Unity.LauncherEntry
  Update signals from anyone and records them, and asks an app's entry for its state (Query)
  when told;
- where GIO takes the process for a sandboxed one (a /.flatpak-info file, or GTK_USE_PORTAL or
  GIO_USE_PORTALS set to 1) and so sends notifications to the desktop portal instead, the
  portal's Notification interface too (org.freedesktop.portal.Desktop): it records each
  AddNotification, and a click activates the notification's default action in the app, as the
  portal does. GIO then asks the portal for proxies as well, for every connection it makes;
  the stand-in answers "direct://", as the portal does without a proxy.

    desktop-services.py APP_ID [CAPABILITY...]

The notification server announces the capabilities named (by default "actions" and "body"),
e.g. "body-markup" for a server that reads bodies as markup.

stdout, one JSON object a line: {"event": "ready"} once the names are owned, then
  {"event": "notify", "via": "server", "id": n, "app_name": ..., "replaces_id": ...,
   "app_icon": ..., "summary": ..., "body": ..., "actions": [...], "hints": {...},
   "expire_timeout": ...}
  {"event": "notify", "via": "portal", "id": "the app's id for it", "summary": ...,
   "body": ..., "actions": ["default"] or [], "default_action": ...}
  {"event": "close", "id": n}
  {"event": "invoked", "id": n, "action": ...}
  {"event": "update", "sender": ..., "path": ..., "app_uri": ..., "properties": {...}}
  {"event": "answer", "tag": ..., "app_uri": ..., "properties": {...}} or
  {"event": "answer", "tag": ..., "error": ...}
stdin, one JSON object a line:
  {"click": n, "action": "default"}  emits ActionInvoked(n, action); for a portal
                                     notification (a text id) runs its default action
  {"query": tag, "sender": ..., "path": ...}  calls Query on that object
end of input quits.
"""

import json
import os
import sys

from gi.repository import Gio, GLib

from bus_events import plain, say

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
LAUNCHER = "com.canonical.Unity.LauncherEntry"

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <method name="CloseNotification">
      <arg type="u" name="id" direction="in"/>
    </method>
    <method name="GetCapabilities">
      <arg type="as" name="capabilities" direction="out"/>
    </method>
    <method name="GetServerInformation">
      <arg type="s" name="name" direction="out"/>
      <arg type="s" name="vendor" direction="out"/>
      <arg type="s" name="version" direction="out"/>
      <arg type="s" name="spec_version" direction="out"/>
    </method>
    <signal name="NotificationClosed">
      <arg type="u" name="id"/>
      <arg type="u" name="reason"/>
    </signal>
    <signal name="ActionInvoked">
      <arg type="u" name="id"/>
      <arg type="s" name="action_key"/>
    </signal>
  </interface>
</node>"""

# Closed by a call to CloseNotification: reason 3 of the Desktop Notifications reasons.
CLOSED_BY_CALL = 3

PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
PORTAL_INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.Notification">
    <method name="AddNotification">
      <arg type="s" name="id" direction="in"/>
      <arg type="a{sv}" name="notification" direction="in"/>
    </method>
    <method name="RemoveNotification">
      <arg type="s" name="id" direction="in"/>
    </method>
    <signal name="ActionInvoked">
      <arg type="s" name="id"/>
      <arg type="s" name="action"/>
      <arg type="av" name="parameter"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.ProxyResolver">
    <method name="Lookup">
      <arg type="s" name="uri" direction="in"/>
      <arg type="as" name="proxies" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>"""


def sandboxed():
    """Whether GIO sends this machine's notifications to the portal."""
    if os.path.exists("/.flatpak-info"):
        return True
    return "1" in (os.environ.get("GTK_USE_PORTAL", ""), os.environ.get("GIO_USE_PORTALS", ""))


def main():
    app_id = sys.argv[1]
    capabilities = sys.argv[2:] or ["actions", "body"]
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()
    last_id = 0

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        nonlocal last_id
        if method == "Notify":
            app_name, replaces_id, app_icon, summary, body, actions, hints, timeout = \
                parameters.unpack()
            if replaces_id:
                notification_id = replaces_id
            else:
                last_id += 1
                notification_id = last_id
            say(event="notify", via="server", id=notification_id, sender=sender, app_name=app_name,
                replaces_id=replaces_id, app_icon=app_icon, summary=summary, body=body,
                actions=list(actions), hints=plain(hints), expire_timeout=timeout)
            invocation.return_value(GLib.Variant("(u)", (notification_id,)))
        elif method == "CloseNotification":
            (notification_id,) = parameters.unpack()
            say(event="close", id=notification_id)
            connection.emit_signal(None, PATH, NAME, "NotificationClosed",
                                   GLib.Variant("(uu)", (notification_id, CLOSED_BY_CALL)))
            invocation.return_value(None)
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (capabilities,)))
        elif method == "GetServerInformation":
            invocation.return_value(
                GLib.Variant("(ssss)", ("stand-in", "tallowmere-tests", "1", "1.2")))

    bus.register_object(PATH, info.interfaces[0], on_call, None, None)

    # The portal's notifications by their id: who sent them and their default action.
    portal_notifications = {}

    def on_portal_call(connection, sender, path, interface, method, parameters, invocation):
        if method == "AddNotification":
            notification_id, content = parameters.unpack()
            action = content.get("default-action")
            portal_notifications[notification_id] = (sender, action,
                                                     content.get("default-action-target"))
            say(event="notify", via="portal", id=notification_id, sender=sender,
                summary=content.get("title", ""), body=content.get("body", ""),
                actions=["default"] if action else [], default_action=action,
                hints={}, replaces_id=0)
        elif method == "RemoveNotification":
            (notification_id,) = parameters.unpack()
            say(event="close", id=notification_id)
        elif method == "Lookup":
            invocation.return_value(GLib.Variant("(as)", (["direct://"],)))
            return
        invocation.return_value(None)

    def activate(notification_id):
        """What the portal does on a click: the app runs the notification's default action."""
        sender, action, target = portal_notifications[notification_id]
        if not action or not action.startswith("app."):
            return
        path = "/" + app_id.replace(".", "/").replace("-", "_")
        parameter = [target] if target is not None else []
        bus.call_sync(sender, path, "org.freedesktop.Application", "ActivateAction",
                      GLib.Variant("(sava{sv})", (action[len("app."):], parameter, {})),
                      None, Gio.DBusCallFlags.NONE, 5000, None)

    portal = sandboxed()
    if portal:
        portal_info = Gio.DBusNodeInfo.new_for_xml(PORTAL_INTERFACE)
        for interface in portal_info.interfaces:
            bus.register_object(PORTAL_PATH, interface, on_portal_call,
                                lambda *_: GLib.Variant("u", 1), None)

    def on_update(connection, sender, path, interface, signal, parameters):
        app_uri, properties = parameters.unpack()
        say(event="update", sender=sender, path=path, app_uri=app_uri,
            properties=plain(properties))

    bus.signal_subscribe(None, LAUNCHER, "Update", None, None, Gio.DBusSignalFlags.NONE,
                         on_update)

    def query(tag, sender, path):
        def done(connection, result):
            try:
                reply = connection.call_finish(result)
                app_uri, properties = reply.unpack()
                say(event="answer", tag=tag, app_uri=app_uri, properties=plain(properties))
            except GLib.Error as error:
                say(event="answer", tag=tag, error=error.message)

        bus.call(sender, path, LAUNCHER, "Query", None, GLib.VariantType("(sa{sv})"),
                 Gio.DBusCallFlags.NONE, 5000, None, done)

    def on_input(channel, condition):
        if condition & GLib.IO_IN:
            status, line, _, _ = channel.read_line()
            if status == GLib.IOStatus.NORMAL:
                if line.strip():
                    order = json.loads(line)
                    if "click" in order and isinstance(order["click"], str):
                        activate(order["click"])
                        say(event="invoked", id=order["click"], action=order["action"])
                    elif "click" in order:
                        bus.emit_signal(None, PATH, NAME, "ActionInvoked",
                                        GLib.Variant("(us)", (order["click"], order["action"])))
                        bus.flush_sync(None)
                        say(event="invoked", id=order["click"], action=order["action"])
                    elif "query" in order:
                        query(order["query"], order["sender"], order["path"])
                return True
        loop.quit()
        return False

    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)

    def on_name_lost(connection, name):
        say(event="lost", name=name)
        loop.quit()

    names = [NAME] + ([PORTAL_NAME] if portal else [])
    owned = set()

    def on_name_acquired(connection, name):
        owned.add(name)
        if len(owned) == len(names):
            say(event="ready", portal=portal)

    for name in names:
        Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                       on_name_acquired, on_name_lost)
    loop.run()


if __name__ == "__main__":
    main()
