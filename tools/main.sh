#!/usr/bin/env bash
# Sets up, builds, and scans the registry of the build's Wine prefix with the
# console front end, printing the report. Extra arguments go to veltrane-cli.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
bash "$root/tools/build.sh" >/dev/null
if [ $# -eq 0 ]; then set -- scan; fi
exec "$build/wine-run.sh" "$build/bin/veltrane-cli.exe" "$@"
