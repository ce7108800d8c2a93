#!/usr/bin/env python3
"""Writes the package's changelog: the one entry of the version being packaged, in Debian's
changelog format, dated with the release date.

    make_changelog.py OUTPUT PACKAGE VERSION YYYY-MM-DD "MAINTAINER <EMAIL>"
"""

import datetime
import email.utils
import sys


def main(output, package, version, date, maintainer):
    day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
    with open(output, "w", encoding="utf-8") as f:
        f.write(f"{package} ({version}) stable; urgency=medium\n\n"
                f"  * Release {version}.\n\n"
                f" -- {maintainer}  {email.utils.format_datetime(day)}\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
