#!/usr/bin/env bash
# Times a console scan (veltrane-cli.exe scan) with a large ignore list against
# the same scan without one, in a Wine prefix of its own (kept in the work
# folder for later runs), and prints the ratio (above 1: the list costs time).
#   bench/ignore_bench.sh BUILD_DIR [ENTRIES] [ROUNDS]
# VELTRANE_BENCH_IGNORE_ENTRIES (default 1000000) entries that match nothing;
# VELTRANE_BENCH_CLI names another veltrane-cli.exe to time (an older build).
set -euo pipefail
build=$(cd "$1" && pwd)
entries=${2:-${VELTRANE_BENCH_IGNORE_ENTRIES:-1000000}}
rounds=${3:-3}
cli_exe=${VELTRANE_BENCH_CLI:-$build/bin/veltrane-cli.exe}
work=$build/bench-ignore
mkdir -p "$work/none" "$work/list"
export VELTRANE_WINEPREFIX=$work/prefix
cp "$cli_exe" "$work/none/veltrane-cli.exe"
cp "$cli_exe" "$work/list/veltrane-cli.exe"
rm -f "$work/none/IgnoreList.dat"
# Entries shaped like real ones (prefix, full key path, value name, data, CR LF
# line ends), for keys that do not exist.
python3 - "$work/list/IgnoreList.dat" "$entries" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, "w", newline="") as out:
    for i in range(count):
        out.write("1;HKEY_LOCAL_MACHINE\\SOFTWARE\\VeltraneBench\\Ignored\\Key%07d|Value%d|C:\\nowhere\\file%d.dll\r\n"
                  % (i, i % 97, i))
PY
echo "ignore list: $entries entries, $(stat -c %s "$work/list/IgnoreList.dat") bytes"

now() { date +%s.%N; }
best() { printf '%s\n' "$@" | sort -g | head -1; }
scan() { "$build/wine-run.sh" "$work/$1/veltrane-cli.exe" scan --json 2>/dev/null | tr -d '\r' >"$work/$1.json"; }
timed() { local t0; t0=$(now); "$@"; echo "$(now) - $t0" | bc; }
total() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$1"; }

scan none  # the prefix is made on first use
without=() with=()
for ((r = 0; r < rounds; ++r)); do
    without+=("$(timed scan none)")
    with+=("$(timed scan list)")
done
[ "$(total "$work/none.json")" = "$(total "$work/list.json")" ] ||
    echo "warning: $(total "$work/none.json") findings without the list, $(total "$work/list.json") with it"
b0=$(best "${without[@]}") b1=$(best "${with[@]}")
printf 'scan without an ignore list: %s s, best %.2f s\n' "$(printf '%.2f ' "${without[@]}")" "$b0"
printf 'scan with %d entries: %s s, best %.2f s\n' "$entries" "$(printf '%.2f ' "${with[@]}")" "$b1"
printf 'with / without %.2f (both with process start; %s findings)\n' "$(echo "$b1 / $b0" | bc -l)" \
    "$(total "$work/none.json")"
echo "RESULT ignore_none_s=$b0 ignore_list_s=$b1"
