#!/usr/bin/env bash
# Builds the corpus registries (tools/make-corpus.py) in throwaway Wine
# prefixes and runs the benchmarks on them:
#   bash bench/run.sh [WORK_DIR]          (default build/bench)
# BENCH_SIZES (default "0.5 1 2") are the corpus sizes; the backup, restore
# and registry editor comparisons run on size 1. A prefix is imported once and
# reused by later runs (delete WORK_DIR/size-N to rebuild it). Expect tens of
# minutes: every registry call under Wine is a round trip to wineserver.
# BENCH_COMPARE=1 adds a console scan of size 1 compared with what was planted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
work=$(mkdir -p "${1:-$build/bench}" && cd "${1:-$build/bench}" && pwd)
sizes=${BENCH_SIZES:-0.5 1 2}
sample=${BENCH_REGEDIT_SAMPLE:-100}
run="$build/wine-run.sh"

winpath() { printf 'Z:%s' "${1//\//\\}"; }
now() { date +%s.%N; }
result() { sed -n 's/^RESULT //p' "$1" | tr ' ' '\n' | sed -n "s/^$2=//p" | head -1; }

bash "$root/tools/build.sh" >/dev/null

for size in $sizes; do
    dir=$work/size-$size
    if [ ! -f "$dir/imported" ]; then
        rm -rf "$dir"
        python3 "$root/tools/make-corpus.py" --build "$build" --prefix "$dir/prefix" --out "$dir" --size "$size" \
            --baseline
        touch "$dir/imported"
    fi
    args=()
    if [ "$size" = 1 ]; then
        rm -rf "$dir/Backup"
        args=(--backup "$(winpath "$dir/")")
    fi
    echo "== size $size"
    VELTRANE_WINEPREFIX=$dir/prefix "$run" "$build/bin/scan_bench.exe" "${args[@]}" | tr -d '\r' | tee "$dir/scan.txt"
done

dir=$work/size-1
if [ -f "$dir/scan.txt" ] && [ -n "$(result "$dir/scan.txt" backup_s)" ]; then
    export VELTRANE_WINEPREFIX=$dir/prefix
    echo "== backup against regedit /e"
    python3 - "$dir" <<'PY'
import glob, sys, zipfile
d = sys.argv[1]
with zipfile.ZipFile(glob.glob(d + "/Backup/*.zip")[0]) as z:
    name = [n for n in z.namelist() if n.lower().endswith(".reg")][0]
    open(d + "/backup.reg", "wb").write(z.read(name))
PY
    total=$(wc -l < "$dir/keys.txt")
    n=$((total < sample ? total : sample))
    rm -rf "$dir/regedit-e" && mkdir -p "$dir/regedit-e"
    head -n "$n" "$dir/keys.txt" | awk -v out="$(winpath "$dir/regedit-e")" '{ printf "regedit /e \"%s\\%d.reg\" \"%s\"\r\n", out, NR, $0 }' \
        > "$dir/regedit-e.bat"
    t0=$(now)
    "$run" cmd /c "$(winpath "$dir/regedit-e.bat")" >/dev/null 2>&1 || true
    t1=$(now)
    regedit_e=$(echo "($t1 - $t0) * $total / $n" | bc -l)
    backup=$(result "$dir/scan.txt" backup_s)
    printf 'backup of %d keys: %.2f s; regedit /e: %.2f s for %d keys, %.2f s for all (extrapolated); ratio %.3f\n' \
        "$total" "$backup" "$(echo "$t1 - $t0" | bc -l)" "$n" "$regedit_e" "$(echo "$backup / $regedit_e" | bc -l)"

    echo "== restore against regedit /s of the same export"
    t0=$(now)
    "$run" "$build/bin/restore_bench.exe" "$(winpath "$dir/backup.reg")" | tr -d '\r' | tee "$dir/restore.txt"
    t1=$(now)
    "$run" regedit /s "$(winpath "$dir/backup.reg")" >/dev/null 2>&1
    t2=$(now)
    restore=$(result "$dir/restore.txt" restore_s)
    printf 'restore: %.2f s in process (%.2f s with process start); regedit /s: %.2f s; ratio %.3f\n' "$restore" \
        "$(echo "$t1 - $t0" | bc -l)" "$(echo "$t2 - $t1" | bc -l)" "$(echo "($t1 - $t0) / ($t2 - $t1)" | bc -l)"
fi

if [ -n "${BENCH_COMPARE:-}" ] && [ -f "$dir/manifest.json" ]; then
    echo "== planted against found (veltrane-cli scan --json)"
    VELTRANE_WINEPREFIX=$dir/prefix "$run" "$build/bin/veltrane-cli.exe" scan --json > "$dir/scan.json" 2>/dev/null
    python3 "$root/tools/compare-findings.py" "$dir/manifest.json" "$dir/scan.json" --baseline "$dir/baseline.json"
fi

echo "== growth"
prev=""
for size in $sizes; do
    f=$work/size-$size/scan.txt
    [ -f "$f" ] || continue
    s=$(result "$f" scan_s) k=$(result "$f" keys) r=$(result "$f" ratio) m=$(result "$f" peak_mb)
    line=$(printf 'size %-4s keys %7d  scan %8.2f s  scan/raw %.2f  peak %.1f MB' "$size" "$k" "$s" "$r" "$m")
    if [ -n "$prev" ]; then
        read -r ps pk <<< "$prev"
        line+=$(printf '  time x%.2f for keys x%.2f' "$(echo "$s / $ps" | bc -l)" "$(echo "$k / $pk" | bc -l)")
    fi
    echo "$line"
    prev="$s $k"
done
