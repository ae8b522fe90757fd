#!/usr/bin/env bash
# Sets up, builds, and scans the registry of the build's Wine prefix with the
# console front end, printing the report. Extra arguments go to veltrane-cli.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
# Only the console program: the tests and benchmarks are built by tools/test.sh.
bash "$root/tools/build.sh" veltrane-cli >/dev/null
if [ $# -eq 0 ]; then set -- scan; fi
# The console program opens no window: no X server is started for it.
VELTRANE_NO_X=1 exec "$build/wine-run.sh" "$build/bin/veltrane-cli.exe" "$@"
