#!/usr/bin/python3
"""The Flatpak manifest, as far as it can be checked without building it: it parses, names the
app by its id and its executable, asks for exactly the permissions that mirror the macOS
entitlements plus what any window and the desktop's features need, explains every one of them
in a comment, grants exactly the session bus names the code reaches from a sandbox (as
shell/src/platform/gtk/desktop/bus_names.h lists them), and builds this source tree.

    flatpak_manifest_test.py <build dir>
"""

import glob
import os
import re
import unittest

import yaml

import support

# Each permission, and what it stands for.
ALLOWED = {
    "--socket=wayland": "the window",
    "--socket=fallback-x11": "the window",
    "--share=ipc": "the window (X11 shared memory)",
    "--device=dri": "the web view's GPU rendering",
    "--share=network": "network.client",
    "--filesystem=xdg-download": "files.downloads.read-write",
    "--socket=pulseaudio": "device.audio-input",
    "--socket=cups": "print (GTK's print dialog reaches the printers through CUPS)",
    "--talk-name=org.kde.StatusNotifierWatcher": "the status icon",
    "--filesystem=xdg-config/autostart:ro": "Open at Login (the entry the Background portal writes, read)",
}

BUS_NAMES_HEADER = os.path.join("shell", "src", "platform", "gtk", "desktop", "bus_names.h")
# What each kind of name in the header asks of the sandbox: a grant in the manifest, or none
# (the portals, which every sandbox reaches; names only reached outside a sandbox).
GRANT = {"talk": "--talk-name", "own": "--own-name", "portal": None, "outside_sandbox": None}
BUS_ARGS = ("--talk-name=", "--own-name=", "--system-talk-name=", "--system-own-name=")


def bus_names():
    """{name: access} as the header lists them: BusName <constant>{"<name>", BusAccess::<access>}."""
    with open(os.path.join(support.source_dir(), BUS_NAMES_HEADER), encoding="utf-8") as f:
        found = re.findall(r'BusName\s+\w+\{"([^"]+)",\s*BusAccess::(\w+)\}', f.read())
    return dict(found)


class FlatpakManifestTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.settings = support.settings()
        cls.path = os.path.join(support.source_dir(), "packaging", "flatpak", f"{cls.settings['appId']}.yml")
        with open(cls.path, encoding="utf-8") as f:
            cls.text = f.read()
        cls.manifest = yaml.safe_load(cls.text)

    def test_names_the_app(self):
        m = self.manifest
        self.assertEqual((m["app-id"], m["command"]), (self.settings["appId"], self.settings["executable"]))
        self.assertEqual((m["runtime"], m["sdk"]), ("org.gnome.Platform", "org.gnome.Sdk"))

    def test_permissions_are_the_entitlements_and_no_more(self):
        self.assertCountEqual(self.manifest["finish-args"], list(ALLOWED))

    def test_every_permission_is_explained(self):
        lines = self.text.splitlines()
        for arg in self.manifest["finish-args"]:
            with self.subTest(arg):
                at = next(i for i, line in enumerate(lines) if line.strip() == f"- {arg}")
                self.assertTrue(lines[at - 1].strip().startswith("#"), f"no comment above {arg}")

    def test_grants_the_bus_names_the_code_reaches_from_a_sandbox_and_no_more(self):
        names = bus_names()
        self.assertIn("org.kde.StatusNotifierWatcher", names, "the header lists the status icon's watcher")
        self.assertTrue(set(names.values()) <= set(GRANT), names)
        wanted = sorted(f"{GRANT[access]}={name}" for name, access in names.items() if GRANT[access])
        granted = sorted(arg for arg in self.manifest["finish-args"] if arg.startswith(BUS_ARGS))
        self.assertEqual(granted, wanted)

    def test_the_gtk_layer_names_bus_peers_only_through_the_header(self):
        """A call, a name watch or a name claim with a literal bus name would be a name the
        manifest test cannot see; and each listed name is typed once."""
        sources = glob.glob(os.path.join(support.source_dir(), "shell", "src", "platform", "gtk", "**", "*.[ch]*"),
                            recursive=True)
        literal_peer = re.compile(r'g_(?:dbus_connection_call(?:_sync)?|bus_watch_name_on_connection|bus_own_name(?:_on_connection)?|dbus_proxy_new(?:_sync)?)\(\s*[^,()]+,\s*"')
        for path in sources:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with self.subTest(os.path.basename(path)):
                call = literal_peer.search(text)
                self.assertIsNone(call, f"a bus name typed in a call: {call and call.group(0)}")
                if not path.endswith(BUS_NAMES_HEADER):
                    typed = [name for name in bus_names() if f'"{name}"' in text]
                    self.assertEqual(typed, [], "bus names typed outside the header")

    def test_builds_this_tree_without_its_tests(self):
        app = next(m for m in self.manifest["modules"] if isinstance(m, dict) and m["name"] == "tallowmere")
        (source,) = app["sources"]
        tree = os.path.normpath(os.path.join(os.path.dirname(self.path), source["path"]))
        self.assertEqual((source["type"], tree), ("dir", support.source_dir()))
        self.assertIn("-DTM_BUILD_TESTS=OFF", app["config-opts"])


if __name__ == "__main__":
    support.main()
