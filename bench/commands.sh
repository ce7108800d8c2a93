#!/bin/sh
# The round trip of a page command (page -> shell -> page), p50 and p99 over many calls.
#
#   bench/commands.sh <path-to-tallowmere> [calls]      (calls: default 1000)
#
# Runs the shell on a virtual desktop of its own against the local stand-in of the service;
# the binary must be a test build. See bench/README.md.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
    echo "usage: $0 <path-to-tallowmere> [calls]" >&2
    exit 2
fi
exec node "$here/commands.mjs" "$1" "${2:-1000}"
