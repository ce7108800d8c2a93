#!/usr/bin/python3
"""A user's pointer on a headless KWin, through KWin's fake-input Wayland protocol
(org_kde_kwin_fake_input) on the compositor that WAYLAND_DISPLAY names.

No Python binding of Wayland is packaged for Debian 12, so this speaks the protocol through
libwayland-client itself: the interface is declared here by hand, as wayland-scanner would.

    kwin-input.py

stdout: "ready VERSION" once the fake-input global is bound, or "error MESSAGE" and an exit
        when the compositor offers none to this client; then one "ok" or "error MESSAGE" per
        command.
stdin:  one command a line:
          motion X Y                (absolute, in logical pixels)
          button CODE PRESSED       (CODE: a Linux input event code, 272 for the left button)
        end of input quits.
"""

import ctypes
import sys

wl = ctypes.CDLL("libwayland-client.so.0")


class Message(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("signature", ctypes.c_char_p), ("types", ctypes.c_void_p)]


class Interface(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_char_p),
        ("version", ctypes.c_int),
        ("method_count", ctypes.c_int),
        ("methods", ctypes.POINTER(Message)),
        ("event_count", ctypes.c_int),
        ("events", ctypes.POINTER(Message)),
    ]


# The requests in the protocol's order: a request's opcode is its place here. No request
# carries an object, so one array of null types serves them all.
REQUESTS = [
    ("authenticate", "ss"),
    ("pointer_motion", "ff"),
    ("button", "uu"),
    ("axis", "uf"),
    ("touch_down", "3uff"),
    ("touch_motion", "3uff"),
    ("touch_up", "3u"),
    ("touch_cancel", "3"),
    ("touch_frame", "3"),
    ("pointer_motion_absolute", "4ff"),
    ("keyboard_key", "4uu"),
]
OPCODE = {name: i for i, (name, _) in enumerate(REQUESTS)}
NO_TYPES = (ctypes.c_void_p * 4)()
methods = (Message * len(REQUESTS))(
    *[Message(n.encode(), s.encode(), ctypes.cast(NO_TYPES, ctypes.c_void_p)) for n, s in REQUESTS]
)
FAKE_INPUT = Interface(b"org_kde_kwin_fake_input", 4, len(REQUESTS), methods, 0, None)
WANTED_VERSION = 4

registry_interface = Interface.in_dll(wl, "wl_registry_interface")

wl.wl_display_connect.restype = ctypes.c_void_p
wl.wl_display_connect.argtypes = [ctypes.c_char_p]
wl.wl_display_roundtrip.argtypes = [ctypes.c_void_p]
wl.wl_display_flush.argtypes = [ctypes.c_void_p]
wl.wl_proxy_get_version.argtypes = [ctypes.c_void_p]
wl.wl_proxy_get_version.restype = ctypes.c_uint32
wl.wl_proxy_add_listener.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
wl.wl_proxy_marshal_flags.restype = ctypes.c_void_p

GLOBAL = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_char_p, ctypes.c_uint32)
GLOBAL_REMOVE = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint32)


def marshal(proxy, opcode, interface, version, *args):
    return wl.wl_proxy_marshal_flags(
        ctypes.c_void_p(proxy), ctypes.c_uint32(opcode), interface, ctypes.c_uint32(version), ctypes.c_uint32(0), *args
    )


def fixed(value):
    return ctypes.c_int32(int(round(float(value) * 256)))


def main():
    display = wl.wl_display_connect(None)
    if not display:
        print("error cannot connect to the Wayland display", flush=True)
        return 1
    # wl_display.get_registry is request 1 of the display.
    registry = marshal(display, 1, ctypes.byref(registry_interface), wl.wl_proxy_get_version(display), None)
    offered = {}

    def on_global(_data, _registry, name, interface, version):
        if interface == FAKE_INPUT.name:
            offered["name"], offered["version"] = name, version

    listener = (ctypes.c_void_p * 2)(
        ctypes.cast(GLOBAL(on_global), ctypes.c_void_p), ctypes.cast(GLOBAL_REMOVE(lambda *a: None), ctypes.c_void_p)
    )
    keep = (on_global, listener)  # the callbacks must outlive the registry
    wl.wl_proxy_add_listener(registry, listener, None)
    wl.wl_display_roundtrip(display)
    if "name" not in offered:
        print("error the compositor offers this client no org_kde_kwin_fake_input", flush=True)
        return 1
    version = min(offered["version"], WANTED_VERSION)
    if version < 4:
        print(f"error org_kde_kwin_fake_input version {version} has no absolute pointer motion", flush=True)
        return 1
    # wl_registry.bind: name, then the new object's interface name, version and id.
    fake = marshal(
        registry, 0, ctypes.byref(FAKE_INPUT), version,
        ctypes.c_uint32(offered["name"]), FAKE_INPUT.name, ctypes.c_uint32(version), None,
    )
    marshal(fake, OPCODE["authenticate"], None, version, b"tallowmere tests", b"a test's pointer")
    wl.wl_display_roundtrip(display)
    print(f"ready {version}", flush=True)

    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "motion":
                marshal(fake, OPCODE["pointer_motion_absolute"], None, version, fixed(words[1]), fixed(words[2]))
            elif words[0] == "button":
                marshal(fake, OPCODE["button"], None, version, ctypes.c_uint32(int(words[1])), ctypes.c_uint32(int(words[2])))
            else:
                raise ValueError(f"unknown command {words[0]}")
            if wl.wl_display_roundtrip(display) < 0:
                raise RuntimeError("the compositor closed the connection")
            print("ok", flush=True)
        except (IndexError, ValueError, RuntimeError) as error:
            print(f"error {error}", flush=True)
    del keep
    return 0


if __name__ == "__main__":
    sys.exit(main())
