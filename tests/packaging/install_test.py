#!/usr/bin/python3
"""`cmake --install` into a prefix of its own: the files land where the desktop looks for them,
under the names the app id gives them, and nothing else lands; the desktop entry and the
AppStream metainfo pass their validators without a single remark (bar the one an AppStream
older than 1.0 makes about the newer <developer> element) and carry the identity the
build was configured with; the Linux files describe the Linux app, naming no other system;
every theme icon is the size its folder says.

    install_test.py <build dir>
"""

import gzip
import os
import re
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

import support

# Not the default prefix: a prefix-independent install is part of what is checked.
PREFIX = "/opt/tallowmere-check"
HICOLOR_SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
# Systems the Linux app's own files have no reason to name ("windows" in lower case is the
# app's own windows).
OTHER_SYSTEMS = re.compile(r"\b(macOS|Mac OS|OS X|Windows|iOS|Android)\b")


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.settings = support.settings()
        cls.scratch = tempfile.TemporaryDirectory()
        env = dict(os.environ, DESTDIR=cls.scratch.name)
        subprocess.run(["cmake", "--install", support.build_dir(), "--prefix", PREFIX], env=env,
                       check=True, stdout=subprocess.DEVNULL)
        cls.root = cls.scratch.name + PREFIX
        app_id = cls.settings["appId"]
        cls.entry_path = os.path.join(cls.root, "share", "applications", f"{app_id}.desktop")
        cls.metainfo_path = os.path.join(cls.root, "share", "metainfo", f"{app_id}.metainfo.xml")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_files_land_under_the_app_id_and_nothing_else_lands(self):
        app_id = self.settings["appId"]
        expected = {
            f"bin/{self.settings['executable']}",
            f"share/applications/{app_id}.desktop",
            f"share/metainfo/{app_id}.metainfo.xml",
            f"share/icons/hicolor/scalable/apps/{app_id}.svg",
            f"share/doc/{self.settings['packageName']}/copyright",
            f"share/doc/{self.settings['packageName']}/changelog.gz",
            f"share/man/man1/{self.settings['executable']}.1.gz",
        } | {f"share/icons/hicolor/{n}x{n}/apps/{app_id}.png" for n in HICOLOR_SIZES}
        found = set()
        for folder, _, files in os.walk(self.scratch.name):
            for name in files:
                found.add(os.path.relpath(os.path.join(folder, name), self.root))
        self.assertEqual(found, expected)
        self.assertTrue(os.access(os.path.join(self.root, "bin", self.settings["executable"]), os.X_OK))

    def appstream_remark(self):
        """The one remark appstreamcli --pedantic may make about the metainfo: none from
        AppStream 1.0 on; before 1.0 (Debian 12's 0.16) it does not know <developer>, the element
        1.0 takes in place of <developer_name>, and says so about that line."""
        _, version = support.output_of(["appstreamcli", "--version"])
        if int(version.split()[-1].split(".")[0]) >= 1:
            return None
        with open(self.metainfo_path, encoding="utf-8") as f:
            line = next(n for n, text in enumerate(f, 1) if text.lstrip().startswith("<developer "))
        return f"I: {self.settings['appId']}:{line}: unknown-tag developer"

    def test_validators_have_nothing_to_say(self):
        remark = self.appstream_remark()
        verdict = "\u2714 Validation was successful."
        of_file = verdict
        of_tree = verdict
        if remark:
            verdict = "\u2714 Validation was successful: infos: 1"
            of_file = f"{remark}\n\n{verdict}"
            # validate-tree names the file above its remarks.
            of_tree = f"{self.settings['appId']}.metainfo.xml\n  {remark}\n\n{verdict}"
        validators = [
            ("desktop entry", ["desktop-file-validate", self.entry_path], ""),
            ("metainfo", ["appstreamcli", "validate", "--no-net", "--pedantic", self.metainfo_path],
             of_file),
            ("installed tree", ["appstreamcli", "validate-tree", "--no-net", "--pedantic", self.root],
             of_tree),
        ]
        for name, command, quiet in validators:
            with self.subTest(name):
                status, said = support.output_of(command)
                self.assertEqual((status, said), (0, quiet))

    def test_desktop_entry_carries_the_identity(self):
        s = support.identity()
        entry = support.read_desktop_entry(self.entry_path)
        expected = {
            "Type": "Application",
            "Name": s["productName"],
            "Comment": s["description"],
            "Icon": s["appId"],
            # By name, through PATH, so the entry holds for any prefix; %U hands over links.
            "Exec": f"{s['executable']} %U",
            "TryExec": s["executable"],
            "MimeType": f"x-scheme-handler/{s['deepLinkScheme']};",
            # What the executable's windows carry as their X11 class name.
            "StartupWMClass": s["executable"],
        }
        for key, value in expected.items():
            with self.subTest(key):
                self.assertEqual(entry.get(key), value)
        # Launchers start the app by Exec: the bus activates no service for it.
        self.assertNotIn("DBusActivatable", entry)

    def test_metainfo_carries_the_identity(self):
        s = support.identity()
        root = ET.parse(self.metainfo_path).getroot()
        text = lambda path: root.findtext(path)
        expected = [
            ("id", text("id"), s["appId"]),
            ("name", text("name"), s["productName"]),
            ("summary", text("summary"), s["description"]),
            ("developer", text("developer/name"), s["authors"]),
            ("developer id", root.find("developer").get("id"), s["developerId"]),
            ("launchable", text("launchable[@type='desktop-id']"), f"{s['appId']}.desktop"),
            ("scheme", text("provides/mediatype"), f"x-scheme-handler/{s['deepLinkScheme']}"),
            ("binary", text("provides/binary"), s["executable"]),
            ("releases", [(r.get("version"), r.get("date")) for r in root.iterfind("releases/release")],
             [(s["version"], s["releaseDate"])]),
            ("homepage", text("url[@type='homepage']"), f"https://{self.settings['serviceDomain']}/"),
            ("content rating", root.find("content_rating").get("type"), "oars-1.1"),
            ("smallest display", text("requires/display_length"), str(s["mainWindow"]["minWidth"])),
        ]
        for name, actual, value in expected:
            with self.subTest(name):
                self.assertEqual(actual, value)

    def test_linux_files_name_no_other_system(self):
        manual = os.path.join(self.root, "share", "man", "man1", f"{self.settings['executable']}.1.gz")
        with gzip.open(manual, "rt", encoding="utf-8") as f:
            texts = {"manual page": f.read()}
        for name, path in [("desktop entry", self.entry_path), ("metainfo", self.metainfo_path)]:
            with open(path, encoding="utf-8") as f:
                texts[name] = f.read()
        for name, text in texts.items():
            with self.subTest(name):
                self.assertEqual(OTHER_SYSTEMS.findall(text), [])

    def test_theme_icons_have_the_size_of_their_folder(self):
        icons = os.path.join(self.root, "share", "icons", "hicolor")
        for n in HICOLOR_SIZES:
            with self.subTest(size=n):
                self.assertEqual(support.png_file_size(os.path.join(icons, f"{n}x{n}", "apps", f"{self.settings['appId']}.png")), (n, n))
        svg = ET.parse(os.path.join(icons, "scalable", "apps", f"{self.settings['appId']}.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
        _, _, width, height = svg.get("viewBox").split()
        self.assertEqual(width, height, "a square scalable icon")


if __name__ == "__main__":
    support.main()
