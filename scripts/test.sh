#!/usr/bin/env bash
# Builds and runs every test: unit tests (also under ASan + UBSan), the URL conformance runner,
# the checks of the packaging files, the fuzzers for a bounded time, the web tests in the WebKit
# engine, and the end-to-end suite against the real shell and its .deb; those two start their
# own virtual desktops (tests/support/desktop.mjs). Then all of it again on the other supported
# Debian release (12 or 13), in a fresh root of its own (scripts/debian-root.sh), from the
# committed HEAD; TM_OTHER_RELEASE=0 leaves that out.
# With --this-release, all of it on this system only.
# With --quick, the few-minute loop: the checks before the test build, the test build with
# clang-tidy on the core, the unit tests and the web tests; no sanitizers, fuzzers, packaging
# or end-to-end suite.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tier=full
other_release=true
if [ "${1:-}" = "--quick" ]; then
    tier=quick
    other_release=false
elif [ "${1:-}" = "--this-release" ]; then
    other_release=false
elif [ $# -ne 0 ]; then
    echo "usage: $0 [--quick | --this-release]" >&2
    exit 2
fi
if [ "${TM_OTHER_RELEASE:-1}" = 0 ]; then other_release=false; fi
jobs=2
fuzz_seconds=${TM_FUZZ_SECONDS:-30}

scripts/install-deps.sh

failures=()
step() { echo; echo "==== $*"; }
run() {
    local name=$1
    shift
    if "$@"; then echo "---- $name: ok"; else echo "---- $name: FAILED"; failures+=("$name"); fi
}

step "Formatting (clang-format 19, on both releases)"
run format clang-format-19 --dry-run --Werror $(git ls-files '*.cpp' '*.h' '*.c')

step "Lint (ESLint: the bridge, the command channel's scripts, the tests' and tools' JavaScript)"
run lint tests/lint/run.sh

step "Test build (service domain tallowmere.test, with the test seam)"
cmake -S . -B build/test -G Ninja -DTM_SERVICE_DOMAIN=tallowmere.test -DTM_TEST_SEAM=ON >/dev/null
cmake --build build/test -j "$jobs"

step "Static analysis of the core (clang-tidy, on the test build's compile commands)"
run tidy scripts/tidy.sh build/test "$jobs"

if [ "$tier" = full ]; then
    step "Product build for the test domain (no test seam): the end-to-end proxy test runs it"
    cmake -S . -B build/product -G Ninja -DTM_SERVICE_DOMAIN=tallowmere.test -DTM_TEST_SEAM=OFF -DTM_BUILD_TESTS=OFF >/dev/null
    cmake --build build/product -j "$jobs" --target tallowmere
fi

step "Unit tests and URL conformance"
run unit ctest --test-dir build/test --output-on-failure -j "$jobs" --label-exclude packaging

if [ "$tier" = full ]; then
    step "Packaging: install layout, desktop entry and AppStream validators, icons, macOS bundle files, Flatpak manifest"
    run packaging ctest --test-dir build/test --output-on-failure --label-regex packaging

    step "Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake -S . -B build/asan -G Ninja -DTM_BUILD_SHELL=OFF -DTM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build build/asan -j "$jobs"
    run unit-asan ctest --test-dir build/asan --output-on-failure -j "$jobs"

    step "Fuzzers, ${fuzz_seconds} s each"
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DTM_BUILD_SHELL=OFF -DTM_FUZZ=ON >/dev/null
    cmake --build build/fuzz -j "$jobs"
    seeds=$(mktemp -d)
    cp -r tests/fuzz/corpus/. "$seeds/"
    python3 tests/fuzz/url_corpus.py tests/data/wpt/urltestdata.json "$seeds/url" >/dev/null
    for fuzzer in build/fuzz/tests/fuzz/*_fuzz; do
        name=$(basename "$fuzzer")
        corpus=$(mktemp -d)
        run "$name" "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$corpus" "$seeds/${name%_fuzz}"
        rm -rf "$corpus"
    done
    rm -rf "$seeds"
fi

step "Web tests (bridge and launch page in the WebKit engine)"
run web tests/web/run.sh "$root/build/test"

if [ "$tier" = full ]; then
    step "End-to-end tests (the real shell)"
    run e2e tests/e2e/run.sh "$root/build/test/shell/src/platform/gtk/tallowmere"
fi

if $other_release; then
    release=$(. /etc/os-release && echo "$VERSION_ID")
    other=$((release == 12 ? 13 : 12))
    step "Every suite again on Debian $other, in a fresh root (scripts/debian-root.sh $other)"
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
        echo "(the root runs the committed HEAD: this work tree's uncommitted changes are not in it)"
    fi
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
    run "debian-$other" $sudo scripts/debian-root.sh "$other" scripts/test.sh --this-release
fi

echo
if ((${#failures[@]})); then
    echo "FAILED: ${failures[*]}"
    exit 1
fi
if [ "$tier" = quick ]; then
    echo "The quick tier passed (no sanitizers, fuzzers, packaging or end-to-end tests)."
elif $other_release; then
    echo "All test suites passed, on Debian 12 and on Debian 13."
else
    echo "All test suites passed on this system."
fi
