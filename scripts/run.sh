#!/usr/bin/env bash
# Builds the product and starts Tallowmere on this desktop; with --demo, the demo instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--demo" ]; then
    # The demo: the shell with the test seam against a stand-in of the service on this computer
    # (scripts/demo.mjs); any further arguments go to the shell. A build of its own without the
    # tests, so that it needs none of the test toolchain.
    shift
    scripts/install-deps.sh --run
    cmake -S . -B build/demo -G Ninja -DTM_SERVICE_DOMAIN=tallowmere.test -DTM_TEST_SEAM=ON \
        -DTM_BUILD_TESTS=OFF >/dev/null
    cmake --build build/demo -j 2 --target tallowmere
    exec node scripts/demo.mjs build/demo/shell/src/platform/gtk/tallowmere "$@"
fi

scripts/install-deps.sh --run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTM_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j 2

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built build/release/shell/src/platform/gtk/tallowmere, but there is no desktop to show it on" >&2
    echo "(neither DISPLAY nor WAYLAND_DISPLAY is set). Run this from a graphical session." >&2
    exit 0
fi
shell=build/release/shell/src/platform/gtk/tallowmere
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    # A display without a desktop session (e.g. under xvfb-run): give the shell a session bus of
    # its own, so that it is still single-instance.
    exec dbus-run-session --config-file=scripts/session-bus.conf -- "$shell" "$@"
fi
exec "$shell" "$@"
