#!/usr/bin/env python3
"""gzip -9n: compresses a file with neither its name nor a time in the gzip header, as Debian's
tools do, so the same input always gives the same bytes.

    gzip_n.py INPUT OUTPUT
"""

import gzip
import sys

with open(sys.argv[1], "rb") as source, open(sys.argv[2], "wb") as raw:
    with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as out:
        out.write(source.read())
