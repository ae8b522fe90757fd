#!/usr/bin/env bash
# Sets up, builds, and runs every test under Wine (ctest). Fails when any test
# fails, or when the tests left anything in the build's program folder (tests
# run their own copies of the programs, so a user who runs build/bin's
# programs afterwards finds no test's settings or archives).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
bash "$root/tools/build.sh"
cd "$build"
# The X server that the tests' windows share is started on first use; the run
# stops it at the end, whatever the outcome.
stop_x() {
    if [ -f "$build/.xvfb.pid" ]; then
        kill "$(cat "$build/.xvfb.pid")" 2>/dev/null || true
        rm -f "$build/.xvfb.pid" "$build/.xvfb.display"
    fi
}
trap stop_x EXIT
before=$(ls -A "$build/bin")
status=0
ctest -j2 --output-on-failure --timeout 900 "$@" || status=$?
after=$(ls -A "$build/bin")
if [ "$before" != "$after" ]; then
    echo "test.sh: the tests changed the program folder $build/bin:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    status=1
fi
exit $status
