#!/usr/bin/env bash
# Runs the web tests: the desktop bridge and the launch page, exactly as the build embeds them
# (<build>/assets), in the WebKitGTK engine driven through WebKitWebDriver.
#   tests/web/run.sh <build directory>
# Needs a display (DISPLAY set) and xdotool for real key presses.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <build directory>" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
for asset in assets/bridge.js assets/index.html generated/build_settings.json; do
    if [ ! -f "$build_dir/$asset" ]; then
        echo "$build_dir/$asset is missing: configure the build first" >&2
        exit 2
    fi
done
if [ -z "${DISPLAY:-}" ]; then
    echo "DISPLAY is not set: the web tests need a display (e.g. xvfb-run -a $0 $1)" >&2
    exit 2
fi
for tool in WebKitWebDriver xdotool openssl node npm; do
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
export GSK_RENDERER="${GSK_RENDERER:-cairo}" GTK_A11Y="${GTK_A11Y:-none}"
exec node --test --test-concurrency=1 ./*.test.mjs
