#!/bin/sh
# Start-up time and memory of the shell next to a bare GTK4 + WebKitGTK window.
#
#   bench/run.sh <path-to-tallowmere> [runs]      (runs: default 5)
#
# Builds the two helpers (bare_webview.c, mapwatch.c) into a temporary directory, then runs
# bench.mjs on a virtual desktop of its own. Prints the medians and the shell/bare ratios;
# per-run figures go to bench/results/. See bench/README.md.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
    echo "usage: $0 <path-to-tallowmere> [runs]" >&2
    exit 2
fi
helpers=$(mktemp -d /tmp/tm-bench-XXXXXX)
trap 'rm -rf "$helpers"' EXIT INT TERM
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o "$helpers/bare_webview" "$here/bare_webview.c" $(pkg-config --cflags --libs gtk4 webkitgtk-6.0)
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -o "$helpers/mapwatch" "$here/mapwatch.c" $(pkg-config --cflags --libs x11)
node "$here/bench.mjs" "$1" "${2:-5}" "$helpers"
