#!/usr/bin/env bash
# How fast the review page opens on a long list, in the real Veltrane.exe:
#   bash bench/review_bench.sh [WORK_DIR] [FINDINGS]      (default build/review-bench, 10000)
# A throwaway prefix gets FINDINGS stale font entries; the window program scans
# it, then gui_driver.exe switches pages and times each switch until the page
# is painted: the review page's first show (every row filled), its second show
# (nothing to fill), and the results page's show as the baseline of the same
# run. Prints the times and the ratios against the baseline.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
work=$(mkdir -p "${1:-$build/review-bench}" && cd "${1:-$build/review-bench}" && pwd)
count=${2:-10000}
run="$build/wine-run.sh"
bash "$root/tools/build.sh" >/dev/null
export VELTRANE_WINEPREFIX=$work/prefix
mkdir -p "$work/app"
cp "$build/bin/Veltrane.exe" "$build/bin/veltrane-cli.exe" "$work/app/"
drive() { "$run" "$build/bin/gui_driver.exe" "$@" 2>/dev/null | tr -d '\r'; }

if [ ! -f "$work/planted-$count" ]; then
    python3 - "$work/fonts.reg" "$count" <<'PY'
import sys
lines = ["REGEDIT4", "", r"[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts]"]
lines += ['"Bench %05d (TrueType)"="C:\\\\nowhere\\\\bench%05d.ttf"' % (i, i) for i in range(int(sys.argv[2]))]
open(sys.argv[1], "w").write("\r\n".join(lines) + "\r\n")
PY
    "$run" regedit /s "Z:${work//\//\\}\\fonts.reg" >/dev/null 2>&1
    touch "$work/planted-$count"
fi

"$run" "$work/app/Veltrane.exe" >/dev/null 2>&1 &
app=$!
trap 'drive close >/dev/null; wait $app 2>/dev/null || true' EXIT
drive wait-main 60000 >/dev/null
drive post-click 1001 >/dev/null
drive wait-page ScanResult 600000 >/dev/null
found=$(drive text 1075)
results=$(drive time-page 2)
first=$(drive time-page 7)
rows=$(drive row-count 1210)
drive time-page 2 >/dev/null
second=$(drive time-page 7)
results2=$(drive time-page 2)
baseline=$(printf '%s\n%s\n' "$results" "$results2" | sort -g | head -1)
echo "findings: $found, review rows: $rows"
echo "results page shown:              $baseline ms (baseline, best of two)"
echo "review page, first show (fill):  $first ms, ratio $(echo "$first / $baseline" | bc -l | cut -c1-6)"
echo "review page, second show:        $second ms, ratio $(echo "$second / $baseline" | bc -l | cut -c1-6)"
