#!/usr/bin/env bash
# ESLint over the bridge's parts, the command channel's scripts and the JavaScript of the tests,
# benchmarks and scripts, with the versions pinned in package-lock.json (tests/lint/node_modules,
# installed on the first run).  Silent and exit status 0 when it finds nothing.
#   tests/lint/run.sh [files or folders, instead of all of them]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/node_modules" ]; then
    (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
fi
cd "$here/../.."
if [ $# -eq 0 ]; then
    set -- shell/src/bridge shell/src/platform/gtk/pages tests/support tests/e2e tests/web bench scripts tests/lint
fi
exec "$here/node_modules/.bin/eslint" --config "$here/eslint.config.mjs" --max-warnings 0 "$@"
