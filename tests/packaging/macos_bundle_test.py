#!/usr/bin/python3
"""The macOS bundle's two property lists, read as a macOS build reads them (the XML property
list format): the information property list carries the identity the build was configured
with, so its version, identifier and scheme cannot drift from the shell's; the entitlements
are exactly the six rights, each granted.

    macos_bundle_test.py <build dir>
"""

import os
import plistlib
import unittest

import support

ENTITLEMENTS = [
    "com.apple.security.app-sandbox",
    "com.apple.security.network.client",
    "com.apple.security.files.downloads.read-write",
    "com.apple.security.files.user-selected.read-only",
    "com.apple.security.print",
    "com.apple.security.device.audio-input",
]


def load(path):
    with open(path, "rb") as f:
        return plistlib.load(f, fmt=plistlib.FMT_XML)


class MacBundleTest(unittest.TestCase):
    def test_info_plist_carries_the_identity(self):
        s = support.identity()
        info = load(os.path.join(support.build_dir(), "packaging", "macos", "Info.plist"))
        expected = {
            "CFBundleName": s["productName"],
            "CFBundleDisplayName": s["productName"],
            "CFBundleIdentifier": s["appId"],
            "CFBundleShortVersionString": s["version"],
            "CFBundleVersion": s["version"],
            "CFBundlePackageType": "APPL",
            "CFBundleExecutable": s["executable"],
            "CFBundleIconFile": "icon.icns",
            "LSMinimumSystemVersion": s["macosMinimumSystem"],
            "NSHumanReadableCopyright": s["copyright"],
            "CFBundleURLTypes": [{
                "CFBundleURLName": s["deepLinkName"],
                "CFBundleTypeRole": "Viewer",
                "CFBundleURLSchemes": [s["deepLinkScheme"]],
            }],
        }
        for key, value in expected.items():
            with self.subTest(key):
                self.assertEqual(info.get(key), value)
        # The system shows this text when it first asks the user for the microphone.
        self.assertIn(s["productName"], info.get("NSMicrophoneUsageDescription", ""))

    def test_entitlements_are_the_six_rights_granted(self):
        entitlements = load(os.path.join(support.source_dir(), "packaging", "macos", "entitlements.plist"))
        self.assertEqual(sorted(entitlements), sorted(ENTITLEMENTS))
        for key, value in entitlements.items():
            with self.subTest(key):
                # The boolean true, not a string or number that reads as true.
                self.assertIs(value, True)


if __name__ == "__main__":
    support.main()
