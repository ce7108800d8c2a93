#!/usr/bin/env bash
# Makes the README's pictures again (docs/pictures/, or the folder given): the test build on a
# virtual desktop of its own, against the demo's stand-in (scripts/pictures.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-docs/pictures}

scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DTM_SERVICE_DOMAIN=tallowmere.test -DTM_TEST_SEAM=ON >/dev/null
cmake --build build/test -j 2 --target tallowmere
exec node tests/support/desktop.mjs -- node scripts/pictures.mjs build/test/shell/src/platform/gtk/tallowmere "$folder"
