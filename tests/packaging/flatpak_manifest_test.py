#!/usr/bin/python3
"""The Flatpak manifest, as far as it can be checked without building it: it parses, names the
app by its id and its executable, asks for exactly the permissions that mirror the macOS
entitlements plus what any window needs, explains every one of them in a comment, and builds
this source tree.

    flatpak_manifest_test.py <build dir>
"""

import os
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
}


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

    def test_builds_this_tree_without_its_tests(self):
        app = next(m for m in self.manifest["modules"] if isinstance(m, dict) and m["name"] == "tallowmere")
        (source,) = app["sources"]
        tree = os.path.normpath(os.path.join(os.path.dirname(self.path), source["path"]))
        self.assertEqual((source["type"], tree), ("dir", support.source_dir()))
        self.assertIn("-DTM_BUILD_TESTS=OFF", app["config-opts"])


if __name__ == "__main__":
    support.main()
