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
# A test that fails is run once more: Wine has been seen, rarely and under
# load, to end a program at its start without a word. A test that needed the
# second run is named at the end, so a flaky one shows; one that fails twice
# fails the run.
log=$build/Testing/test-run.log
mkdir -p "$build/Testing"
set +e
ctest -j2 --output-on-failure --timeout 900 --repeat until-pass:2 "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
retried=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p; s/^ *Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' "$log" | sort -u)
if [ -n "$retried" ]; then
    echo "test.sh: failed once, then run again (see above):" >&2
    echo "$retried" | sed 's/^/    /' >&2
fi
after=$(ls -A "$build/bin")
if [ "$before" != "$after" ]; then
    echo "test.sh: the tests changed the program folder $build/bin:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    status=1
fi
exit $status
