"""What the D-Bus stand-ins report to the test that started them: one JSON object a line on
stdout, with D-Bus values turned into what JSON can carry."""

import json


def say(**event):
    print(json.dumps(event), flush=True)


def plain(value):
    """A hint or property as JSON can carry it; image data becomes its length."""
    if isinstance(value, (bytes, bytearray)):
        return {"bytes": len(value)}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    return value
