#!/usr/bin/env bash
# Times Veltrane's export and import against the registry editor's (wine
# regedit /e and /s) on one generated tree, and prints the ratios
# (regedit's time / Veltrane's; above 1 means Veltrane is faster).
#   bench/regfile_bench.sh BUILD_DIR [KEYS] [ROUNDS]
set -euo pipefail
build=$1
keys=${2:-${VELTRANE_BENCH_KEYS:-50000}}
rounds=${3:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "$build/bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
run() { "$build/wine-run.sh" "$@"; }
win() { echo "Z:${1//\//\\}"; }
cli() { run "$build/bin/veltrane-cli.exe" "$@"; }
key='HKEY_CURRENT_USER\Software\VeltraneBench'

python3 "$root/tests/scripts/regcorpus.py" tree "$work/tree.reg" "$key" "$keys"
python3 "$root/tests/scripts/regcorpus.py" delete "$work/delete.reg" "$key"
cli import "$(win "$work/delete.reg")"
cli import "$(win "$work/tree.reg")"
cli export "$key" "$(win "$work/input.reg")"
lines=$(iconv -f utf-16 -t utf-8 "$work/input.reg" | grep -c '^\[')
echo "tree: $lines keys, $(stat -c %s "$work/input.reg") bytes of export"

now() { date +%s.%N; }
best() { printf '%s\n' "$@" | sort -g | head -1; }
timed() { local t0; t0=$(now); "$@" >/dev/null; echo "$(now) - $t0" | bc; }

ve=() re=() vi=() ri=()
# Odd rounds let regedit go first, so that neither side always meets the
# server's periodic registry save; the best time of each side counts.
veltrane_export() { ve+=("$(timed cli export "$key" "$(win "$work/v.reg")")"); }
regedit_export() { re+=("$(timed run regedit /e "$(win "$work/r.reg")" "$key")"); }
veltrane_import() { cli import "$(win "$work/delete.reg")"; vi+=("$(timed cli import "$(win "$work/input.reg")")"); }
regedit_import() { cli import "$(win "$work/delete.reg")"; ri+=("$(timed run regedit /s "$(win "$work/input.reg")")"); }
for ((r = 0; r < rounds; ++r)); do
    if ((r % 2 == 0)); then
        veltrane_export; regedit_export; veltrane_import; regedit_import
    else
        regedit_export; veltrane_export; regedit_import; veltrane_import
    fi
done
cli import "$(win "$work/delete.reg")"

bve=$(best "${ve[@]}") bre=$(best "${re[@]}") bvi=$(best "${vi[@]}") bri=$(best "${ri[@]}")
printf 'export: Veltrane %.2fs, regedit /e %.2fs, ratio regedit/Veltrane %.2f\n' "$bve" "$bre" "$(echo "$bre / $bve" | bc -l)"
printf 'import: Veltrane %.2fs, regedit /s %.2fs, ratio regedit/Veltrane %.2f\n' "$bvi" "$bri" "$(echo "$bri / $bvi" | bc -l)"
