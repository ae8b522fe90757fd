#!/usr/bin/env bash
# Times a console scan (veltrane-cli.exe scan) with a large ignore list against
# the same scan without one, in a Wine prefix of its own (kept in the work
# folder for later runs), and prints the ratio (above 1: the list costs time).
#   bench/ignore_bench.sh BUILD_DIR [ENTRIES] [ROUNDS]
# VELTRANE_BENCH_IGNORE_ENTRIES (default 1000000) entries that match nothing;
# VELTRANE_BENCH_CLI names another veltrane-cli.exe to time (an older build).
# VELTRANE_BENCH_CORPUS=SIZE scans instead a cluttered registry of that size
# (tools/make-corpus.py, made once into the work folder): a scan of many
# findings as a user's machine gives, besides the fresh prefix's 16.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
entries=${2:-${VELTRANE_BENCH_IGNORE_ENTRIES:-1000000}}
rounds=${3:-3}
cli_exe=${VELTRANE_BENCH_CLI:-$build/bin/veltrane-cli.exe}
work=$build/bench-ignore
mkdir -p "$work/none" "$work/list"
export VELTRANE_WINEPREFIX=$work/prefix
if [ -n "${VELTRANE_BENCH_CORPUS:-}" ]; then
    corpus=$work/corpus-$VELTRANE_BENCH_CORPUS
    if [ ! -f "$corpus/imported" ]; then
        rm -rf "$corpus"
        python3 "$root/tools/make-corpus.py" --build "$build" --prefix "$corpus/prefix" --out "$corpus" \
            --size "$VELTRANE_BENCH_CORPUS" >/dev/null
        touch "$corpus/imported"
    fi
    export VELTRANE_WINEPREFIX=$corpus/prefix
fi
cp "$cli_exe" "$work/none/veltrane-cli.exe"
cp "$cli_exe" "$work/list/veltrane-cli.exe"
rm -f "$work/none/IgnoreList.dat"
# Entries shaped like real ones (prefix, full key path, value name, data, CR LF
# line ends; class IDs, spaces, default values, empty data), for keys and
# values that do not exist.
python3 - "$work/list/IgnoreList.dat" "$entries" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
shapes = [
    "1;HKEY_LOCAL_MACHINE\\SOFTWARE\\VeltraneBench\\Ignored\\Key{i:07d}|Value{m}|C:\\nowhere\\file{i}.dll",
    "1;HKEY_CLASSES_ROOT\\CLSID\\{{{i:08X}-5EB1-4D2C-9A{m:02X}-{i:012X}}}\\InprocServer32|{{Default}}|"
    "C:\\Program Files\\Vendor {m}\\bench{i}.dll",
    "1;HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|"
    "C:\\Program Files\\Common Files\\Vendor {m}\\gone{i}.dll|",
    "1;HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.bench{i}"
    "\\OpenWithList|a|Bench Viewer {i}.exe",
]
with open(path, "w", newline="") as out:
    for i in range(count):
        out.write(shapes[i % len(shapes)].format(i=i, m=i % 97) + "\r\n")
PY
echo "ignore list: $entries entries, $(stat -c %s "$work/list/IgnoreList.dat") bytes; prefix $VELTRANE_WINEPREFIX"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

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
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "RESULT ignore_none_s=$b0 ignore_list_s=$b1"
