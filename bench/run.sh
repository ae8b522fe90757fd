#!/usr/bin/env bash
# Builds the corpus registries (tools/make-corpus.py) in throwaway Wine
# prefixes and runs the benchmarks on them:
#   bash bench/run.sh [WORK_DIR]          (default build/bench-run)
# BENCH_SIZES (default "0.5 1 2") are the corpus sizes; the backup, repair,
# restore and registry editor comparisons run on size 1. A prefix is imported once and
# reused by later runs (delete WORK_DIR/size-N to rebuild it). Expect tens of
# minutes: every registry call under Wine is a round trip to wineserver.
# BENCH_COMPARE=1 adds a console scan of size 1 compared with what was planted.
# BENCH_SIZES= (empty) runs only the comparisons, on the last size-1 results.
# The scan with 1,000,000 ignore list entries (bench/ignore_bench.sh) runs on a
# prefix of its own; BENCH_SKIP_IGNORE=1 leaves it out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
work=$(mkdir -p "${1:-$build/bench-run}" && cd "${1:-$build/bench-run}" && pwd)
sizes=${BENCH_SIZES-0.5 1 2}
sample=${BENCH_REGEDIT_SAMPLE:-100}
run="$build/wine-run.sh"

winpath() { printf 'Z:%s' "${1//\//\\}"; }
now() { date +%s.%N; }
result() { sed -n 's/^RESULT //p' "$1" | tr ' ' '\n' | sed -n "s/^$2=//p" | head -1; }

bash "$root/tools/build.sh" >/dev/null

# The backup, repair and restore run on size 1: the scan's findings are backed
# up and deleted, then the backup is restored. A run cut short between the two
# leaves restore-pending behind, and the next run restores the export first.
restore_export() { "$run" regedit /s "$(winpath "$1/backup.reg")" >/dev/null 2>&1; }
timed() { local t0; t0=$(now); "$@" >/dev/null 2>&1; echo "$(now) - $t0" | bc -l; }
min() { printf '%s\n' "$@" | sort -g | head -1; }

source "$root/bench/corpus_prefix.bash"
for size in $sizes; do
    dir=$work/size-$size
    make_corpus_prefix "$size"
    export VELTRANE_WINEPREFIX=$dir/prefix
    if [ -f "$dir/restore-pending" ]; then
        restore_export "$dir" && rm -f "$dir/restore-pending"
    fi
    args=()
    if [ "$size" = 1 ]; then
        rm -rf "$dir/Backup" "$dir/backup.reg"
        args=(--fix "$(winpath "$dir/")")
        touch "$dir/restore-pending"
    fi
    echo "== size $size"
    "$run" "$build/bin/scan_bench.exe" "${args[@]}" | tr -d '\r' | tee "$dir/scan.txt"
    if [ "$size" = 1 ]; then
        python3 - "$dir" <<'PY'
import glob, sys, zipfile
d = sys.argv[1]
with zipfile.ZipFile(glob.glob(d + "/Backup/*.zip")[0]) as z:
    name = [n for n in z.namelist() if n.lower().endswith(".reg")][0]
    open(d + "/backup.reg", "wb").write(z.read(name))
PY
    fi
done

dir=$work/size-1
if [ -f "$dir/scan.txt" ] && [ -n "$(result "$dir/scan.txt" repair_s)" ]; then
    export VELTRANE_WINEPREFIX=$dir/prefix
    archive=$(ls "$dir"/Backup/*.zip | head -1)

    echo "== restore against regedit /s of the same export"
    # First onto the repaired registry. Then, three times each, both onto a
    # registry without any of the backed-up keys, so both create them all.
    if [ -f "$dir/restore-pending" ]; then
        first=$(timed "$run" "$build/bin/restore_bench.exe" "$(winpath "$dir/")" "$(winpath "$archive")")
        rm -f "$dir/restore-pending"
        printf 'restore of the archive onto the repaired registry: %.2f s\n' "$first"
    fi
    python3 - "$dir" <<'PY'
import sys
d = sys.argv[1]
keys = [k.strip() for k in open(d + "/keys.txt", encoding="utf-8") if k.strip()]
text = "Windows Registry Editor Version 5.00\r\n\r\n" + "".join("[-%s]\r\n\r\n" % k for k in keys)
open(d + "/delete.reg", "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
PY
    delete_keys() {
        touch "$dir/restore-pending"
        "$run" regedit /s "$(winpath "$dir/delete.reg")" >/dev/null 2>&1
    }
    ours=() theirs=()
    for _ in 1 2 3; do
        delete_keys
        theirs+=("$(timed restore_export "$dir")")
        delete_keys
        ours+=("$(timed "$run" "$build/bin/restore_bench.exe" "$(winpath "$dir/")" "$(winpath "$archive")")")
    done
    restore_export "$dir" && rm -f "$dir/restore-pending"  # whatever the last restore did
    o=$(min "${ours[@]}") r=$(min "${theirs[@]}")
    printf 'restore of the archive onto the registry without its keys: %s s, best %.2f s\n' \
        "$(printf '%.2f ' "${ours[@]}")" "$o"
    printf 'regedit /s of its export, the same: %s s, best %.2f s\n' "$(printf '%.2f ' "${theirs[@]}")" "$r"
    printf 'restore / regedit %.3f (both with process start)\n' "$(echo "$o / $r" | bc -l)"
    echo "RESULT restore_s=$o regedit_s_s=$r"

    echo "== backup against regedit /e of the same keys"
    # regedit exports one key per run, so it needs a run per key; the same
    # number of runs on an empty key shows how much of that is start-up (the
    # export engine against regedit on one large tree: cmake --target bench).
    "$run" reg add 'HKCU\Software\VeltraneBenchEmpty' /f >/dev/null 2>&1
    total=$(wc -l < "$dir/keys.txt")
    n=$((total < sample ? total : sample))
    rm -rf "$dir/regedit-e" && mkdir -p "$dir/regedit-e"
    out=$(winpath "$dir/regedit-e")
    # n keys spread evenly over the sorted list; the path goes through the
    # environment, as awk -v would read its backslashes as escapes.
    out=$out step=$((total / n)) n=$n awk '(NR - 1) % ENVIRON["step"] == 0 && ++k <= ENVIRON["n"] {
        printf "regedit /e \"%s\\%d.reg\" \"%s\"\r\n", ENVIRON["out"], k, $0 }' "$dir/keys.txt" > "$dir/regedit-e.bat"
    for i in $(seq "$n"); do
        printf 'regedit /e "%s\\empty%d.reg" "HKEY_CURRENT_USER\\Software\\VeltraneBenchEmpty"\r\n' "$out" "$i"
    done > "$dir/regedit-empty.bat"
    keys_s=$(timed "$run" cmd /c "$(winpath "$dir/regedit-e.bat")")
    empty_s=$(timed "$run" cmd /c "$(winpath "$dir/regedit-empty.bat")")
    "$run" reg delete 'HKCU\Software\VeltraneBenchEmpty' /f >/dev/null 2>&1
    exported=$(find "$dir/regedit-e" -name '[0-9]*.reg' | wc -l)
    [ "$exported" = "$n" ] || echo "warning: regedit wrote $exported of $n exports"
    all_s=$(echo "$keys_s * $total / $n" | bc -l)
    backup=$(result "$dir/scan.txt" backup_s)
    printf 'regedit /e, a run per key: %.2f s for %d of the %d keys, %.2f s for all (extrapolated)\n' "$keys_s" "$n" \
        "$total" "$all_s"
    printf 'as many runs on an empty key: %.2f s (start-up)\n' "$empty_s"
    printf 'backup of the %d keys in one archive: %.2f s; backup / regedit %.4f\n' "$total" "$backup" \
        "$(echo "$backup / $all_s" | bc -l)"
    printf 'repair of all findings: %.2f s\n' "$(result "$dir/scan.txt" repair_s)"
fi

if [ -z "${BENCH_SKIP_IGNORE:-}" ]; then
    echo "== scan with a large ignore list against the scan without"
    bash "$root/bench/ignore_bench.sh" "$build"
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
