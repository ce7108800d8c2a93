#!/bin/sh
# The shell next to a bare GTK4 + WebKitGTK window and Chromium's app mode: start-up, memory
# (idle, busy, hidden), the command round trip and the bridge's cost, in one go.
#
#   bench/run.sh <path-to-tallowmere> [runs] [options]
#     runs                cold starts of each program, interleaved (default 5)
#     --busy-minutes=M    how long each program runs the busy page (default 10; 0 skips it)
#     --busy-runs=N       rounds of the busy page (default 1)
#     --hidden-runs=N     shell starts whose main window is then closed (default 3)
#     --hidden-seconds=S  how long the closed window stays hidden before measuring (default 60)
#
# The binary must be a test build. Needs chromium, cc, libgtk-4-dev, libwebkitgtk-6.0-dev and
# libx11-dev besides what the tests need. Writes bench/results.md and bench/results.json; the
# details of every run go to bench/results/. See bench/README.md.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
    echo "usage: $0 <path-to-tallowmere> [runs] [--busy-minutes=M] [--busy-runs=N] [--hidden-runs=N] [--hidden-seconds=S]" >&2
    exit 2
fi
binary=$1
shift
runs=5
case "${1:-}" in
    [0-9]*) runs=$1; shift ;;
esac
if ! command -v chromium >/dev/null 2>&1; then
    echo "chromium is missing: apt-get install chromium" >&2
    exit 2
fi
work=$(mktemp -d /tmp/tm-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o "$work/bare_webview" "$here/bare_webview.c" $(pkg-config --cflags --libs gtk4 webkitgtk-6.0)
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o "$work/mapwatch" "$here/mapwatch.c" $(pkg-config --cflags --libs x11)
build=$(node --input-type=module -e "
import { buildDirFor } from '$here/../tests/support/build-settings.mjs';
console.log(buildDirFor(process.argv[1]));" "$binary")

echo "== start-up and memory: shell, bare window, Chromium --app" >&2
node "$here/bench.mjs" "$binary" "$work" "--runs=$runs" "$@" "--out=$work/startup.json"
echo "== command round trip" >&2
TM_BENCH_SUMMARY="$work/commands.json" node "$here/commands.mjs" "$binary" 1000 >&2
echo "== the bridge on a busy page" >&2
TM_BENCH_SUMMARY="$work/bridge.json" TM_BUILD_DIR="$build" \
    node "$here/../tests/support/desktop.mjs" -- node "$here/bridge.mjs" 10 3 >&2
node "$here/report.mjs" "$work/startup.json" "$work/commands.json" "$work/bridge.json" \
    "bench/run.sh $binary $runs${*:+ $*}"
