#!/usr/bin/env bash
# Sets up the machine when needed and builds into build/ (or $VELTRANE_BUILD):
#   bash tools/build.sh                  everything (programs, tests, benchmarks)
#   bash tools/build.sh TARGET...        only those targets, with only what they need set up
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
if [ $# -gt 0 ]; then
    bash "$root/tools/setup.sh" --programs
else
    bash "$root/tools/setup.sh"
fi
# A build configured by tools/main.sh before GoogleTest was set up gains its
# tests here: the full build always configures again (a few seconds).
if [ ! -f "$build/CMakeCache.txt" ] || [ $# -eq 0 ]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if [ $# -gt 0 ]; then
    cmake --build "$build" -j2 --target "$@"
else
    cmake --build "$build" -j2
fi
