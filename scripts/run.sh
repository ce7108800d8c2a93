#!/usr/bin/env bash
# Builds the product and starts Tallowmere on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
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
