#!/usr/bin/env bash
# Runs the web tests: the desktop bridge, the launch page and the command channel's scripts,
# exactly as the build embeds them (<build>/assets), in the WebKitGTK engine driven through
# WebKitWebDriver, on a virtual desktop of their own (tests/support/desktop.mjs), whatever
# DISPLAY says.
#   tests/web/run.sh <build directory>
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <build directory>" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
for asset in assets/bridge.js assets/index.html assets/command_channel_page.js \
    assets/command_channel_relay.js generated/build_settings.json; do
    if [ ! -f "$build_dir/$asset" ]; then
        echo "$build_dir/$asset is missing: build first (cmake --build)" >&2
        exit 2
    fi
done
for tool in WebKitWebDriver xdotool openssl node npm Xvfb openbox dbus-daemon xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing (scripts/install-deps.sh installs it)" >&2
        exit 2
    fi
done

cd "$(dirname "$0")"
if [ ! -d node_modules ]; then
    npm ci --no-audit --no-fund >/dev/null
fi

export TM_BUILD_DIR="$build_dir"
exec node ../support/desktop.mjs -- node --test --test-concurrency=1 ./*.test.mjs
