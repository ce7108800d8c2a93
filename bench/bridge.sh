#!/bin/sh
# What the desktop bridge costs a busy page: main-thread time with and without it.
#
#   bench/bridge.sh <build directory> [seconds] [rounds]      (defaults: 10 s, 3 rounds)
#
# Runs the bridge as the build embeds it (<build>/assets/bridge.js) in the WebKitGTK engine
# through WebKitWebDriver, on a virtual desktop of its own. See bench/README.md.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
    echo "usage: $0 <build directory> [seconds] [rounds]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
if [ ! -f "$build/assets/bridge.js" ]; then
    echo "$build/assets/bridge.js is missing: build first (cmake --build)" >&2
    exit 2
fi
TM_BUILD_DIR="$build" exec node "$here/../tests/support/desktop.mjs" -- node "$here/bridge.mjs" "${2:-10}" "${3:-3}"
