#!/usr/bin/env bash
# Runs clang-tidy (the repo's .clang-tidy) over the core's sources, those of shell/src outside
# platform/ and bridge/, a few files at a time; the core's headers are checked through them.
# Needs a configured build's compile_commands.json (default build/test). Prints only the
# findings and fails on any. CLANG_TIDY names another clang-tidy than 19, the version both releases have.
#   scripts/tidy.sh [build-dir] [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
jobs=${2:-4}
export CLANG_TIDY=${CLANG_TIDY:-clang-tidy-19}

if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy: no $build/compile_commands.json; configure that build first" >&2
    exit 1
fi

# Each file's output is held until its run ends so parallel runs do not interleave; clang-tidy's
# "N warnings generated." counts the suppressed ones from system headers and say nothing.
git ls-files 'shell/src/*.cpp' ':!:shell/src/platform/*' ':!:shell/src/bridge/*' |
    xargs -P "$jobs" -n 1 sh -c '
        out=$("$CLANG_TIDY" -p "$0" --quiet "$1" 2>&1) && status=0 || status=$?
        [ -z "$out" ] || printf "%s\n" "$out" | grep -v -E "^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$" || true
        exit "$status"' "$build"
