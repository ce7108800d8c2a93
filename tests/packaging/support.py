"""What the packaging checks share: the build under test, the settings the build wrote
(generated/build_settings.json: the service's hosts), the product's identity as typed once for
the tests (tests/support/identity.json), and running a validator that must have nothing to
say."""

import json
import os
import struct
import subprocess
import sys
import unittest

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def build_dir():
    """The build directory, the first command-line argument (ctest passes it)."""
    return os.path.abspath(sys.argv[1])


def source_dir():
    return os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def settings():
    with open(os.path.join(build_dir(), "generated", "build_settings.json"), encoding="utf-8") as f:
        return json.load(f)


def identity():
    """The product's identity as the generated files must carry it, typed out rather than taken
    from the build's settings, so that a slip in the settings shows."""
    with open(os.path.join(source_dir(), "tests", "support", "identity.json"), encoding="utf-8") as f:
        return json.load(f)


def png_size(data):
    """(width, height) of a PNG from its IHDR chunk; None when the bytes are no PNG."""
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def png_file_size(path):
    with open(path, "rb") as f:
        return png_size(f.read(24))


def output_of(command):
    """Runs a validator; returns (exit status, everything it printed)."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout.strip()


def read_desktop_entry(path):
    """The [Desktop Entry] group as {key: value}, in the order of the file."""
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                group = line
                continue
            if group == "[Desktop Entry]":
                key, _, value = line.partition("=")
                entry[key] = value
    return entry


def main():
    """unittest's main with the build directory taken off the command line first."""
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
