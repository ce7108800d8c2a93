#!/bin/sh
# End-to-end tests of the shell binary on a virtual desktop.
#
#   tests/e2e/run.sh <path-to-tallowmere> [test files...]
#   TM_E2E_BINARY=<path-to-tallowmere> tests/e2e/run.sh
#
# The binary must be a test build (-DTM_SERVICE_DOMAIN=tallowmere.test -DTM_TEST_SEAM=ON).
# The suite always starts its own virtual desktop (tests/support/desktop.mjs), whatever DISPLAY
# says, and every test its own session bus, so a caller's desktop, bus or running shell never
# takes part. The hosts and identity come from the build the binary is in (or $TM_BUILD_DIR).
# Screenshots and logs go to test-output/e2e/ (or $TM_E2E_OUTPUT).  TM_E2E_NAME_PATTERN=<regex>
# runs only the tests whose names match.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 1 ]; then
    if [ -z "${TM_E2E_BINARY:-}" ]; then
        echo "usage: $0 <path-to-tallowmere> [test files...]" >&2
        exit 2
    fi
    set -- "$TM_E2E_BINARY"
fi
exec node "$here/suite.mjs" "$@"
