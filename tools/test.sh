#!/usr/bin/env bash
# Sets up, builds, and runs every test under Wine (ctest). Fails when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
bash "$root/tools/build.sh"
cd "$build"
ctest -j2 --output-on-failure --timeout 900 "$@"
