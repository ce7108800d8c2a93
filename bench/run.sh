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
#     --soak-minutes=M    how long the shell's busy run lasts, sampled every minute (default 60)
#     --hidden-minutes=M  how long the shell stays hidden on the busy page (default 10; 0 skips it)
#     --cpu-seconds=S     how long CPU time is taken on the busy page, shown and hidden (default 60)
#     --frame-ms=MS       how long each window's first pixels are looked at (default 2000; 0: none)
#     --warm=0|1          a second start after a quit in each start's world (default 1)
#     --wayland=LIST      compositors the start-up rows are taken on too (default weston; also
#                         mutter; none skips them)
#     --wayland-runs=N    starts of each program on each compositor (default: runs)
#     --results-dir=DIR   where results.md and results.json go (default bench/)
#
# The binary must be a test build. Needs chromium, cc, libgtk-4-dev, libwebkitgtk-6.0-dev,
# libx11-dev and libxdamage-dev besides what the tests need. Writes bench/results.md and
# bench/results.json (or in --results-dir); the details of every run go to bench/results/.
# See bench/README.md.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
    echo "usage: $0 <path-to-tallowmere> [runs] [--busy-minutes=M] [--busy-runs=N] [--hidden-runs=N] [--hidden-seconds=S]" \
        "[--soak-minutes=M] [--hidden-minutes=M] [--cpu-seconds=S] [--frame-ms=MS] [--warm=0|1] [--wayland=LIST]" \
        "[--wayland-runs=N] [--results-dir=DIR]" >&2
    exit 2
fi
binary=$1
shift
runs=5
case "${1:-}" in
    [0-9]*) runs=$1; shift ;;
esac
# The report's folder is run.sh's own option; the rest go to bench.mjs.
results=$here
for arg in "$@"; do
    shift
    case "$arg" in
        --results-dir=*) results=${arg#--results-dir=} ;;
        *) set -- "$@" "$arg" ;;
    esac
done
mkdir -p "$results"
if ! command -v chromium >/dev/null 2>&1; then
    echo "chromium is missing: apt-get install chromium" >&2
    exit 2
fi
work=$(mktemp -d /tmp/tm-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o "$work/bare_webview" "$here/bare_webview.c" $(pkg-config --cflags --libs gtk4 webkitgtk-6.0)
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o "$work/mapwatch" "$here/mapwatch.c" $(pkg-config --cflags --libs x11 xdamage)
build=$(node --input-type=module -e "
import { buildDirFor } from '$here/../tests/support/build-settings.mjs';
console.log(buildDirFor(process.argv[1]));" "$binary")

# The figures of each part are kept (git-ignored), so that the report can be made again.
raw="$here/results/run-$(date -u +%Y-%m-%dT%H-%M-%S)"
mkdir -p "$raw"
echo "== start-up and memory: shell, bare window, Chromium --app" >&2
node "$here/bench.mjs" "$binary" "$work" "--runs=$runs" "$@" "--out=$raw/startup.json"
echo "== command round trip" >&2
TM_BENCH_SUMMARY="$raw/commands.json" node "$here/commands.mjs" "$binary" 1000 >&2
echo "== the bridge on a busy page" >&2
TM_BENCH_SUMMARY="$raw/bridge.json" TM_BUILD_DIR="$build" \
    node "$here/../tests/support/desktop.mjs" -- node "$here/bridge.mjs" 10 3 >&2
echo "bench/run.sh $binary $runs${*:+ $*}" >"$raw/command"
TM_BENCH_RESULTS="$results" node "$here/report.mjs" "$raw/startup.json" "$raw/commands.json" "$raw/bridge.json" \
    "bench/run.sh $binary $runs${*:+ $*}"
