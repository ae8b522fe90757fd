#!/usr/bin/env bash
# Where the scan's time goes, as CPU seconds read from /proc around one scan of
# the real Veltrane.exe (its process and window thread, the Wine server, the X
# server) and one veltrane-cli scan (its process, the Wine server):
#   bash bench/window_profile.sh [WORK_DIR] [SIZE]   (default build/bench-run, size 1)
# Runs on a corpus prefix that bench/window_bench.sh or bench/run.sh made.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
work=${1:-$build/bench-run}
size=${2:-1}
dir=$work/size-$size
[ -f "$dir/imported" ] || { echo "no corpus prefix at $dir: run bench/window_bench.sh first" >&2; exit 1; }
export VELTRANE_WINEPREFIX=$dir/prefix
run="$build/wine-run.sh"
drive() { "$run" "$build/bin/gui_driver.exe" "$@" 2>/dev/null | tr -d '\r'; }
ticks=$(getconf CLK_TCK)
cpu() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat" 2>/dev/null || echo 0; }
app=$dir/window
snapshot() {
    local p
    # By process: another prefix's server may still be ending.
    for p in $(pgrep wineserver); do echo "wine-server:$p $(cpu "$p")"; done
    for p in $(pgrep -x Xvfb); do echo "X-server:$p $(cpu "$p")"; done
    p=$(pgrep -f "$app/Veltrane.exe" | head -1 || true)
    if [ -n "$p" ]; then
        echo "Veltrane.exe $(cpu "$p")"
        # The window thread is the process's first.
        echo "window-thread $(cpu "$p/task/$(ls "/proc/$p/task" | sort -n | head -1)")"
    fi
}
# What each process spent between two snapshots (one that started between
# them counts whole), summed by name.
spent() {
    awk 'NR == FNR { a[$1] = $2; next }
         { name = $1; sub(/:.*/, "", name); b[name] += $2 - ($1 in a ? a[$1] : 0) }
         END { for (k in b) printf "  %s %.2f s\n", k, b[k] }' "$1" "$2" | sort
}

"$run" cmd /c exit >/dev/null 2>&1
rm -rf "$app" && mkdir -p "$app" && cp "$build/bin/Veltrane.exe" "$app/"
"$run" "$app/Veltrane.exe" >/dev/null 2>&1 &
drive wait-main 120000 >/dev/null
sleep 2
before=$(mktemp) after=$(mktemp)
snapshot >"$before"
timed=$(drive time-scan 3600000)
snapshot >"$after"
echo "window scan: $timed; CPU seconds:"
spent "$before" "$after"
drive close >/dev/null || true
drive wait-gone 60000 >/dev/null || true
wait || true

snapshot >"$before"
t0=$(date +%s.%N)
/usr/bin/time -f "  veltrane-cli.exe %U user + %S system s" "$run" "$build/bin/veltrane-cli.exe" scan 2>&1 >/dev/null |
    grep veltrane-cli.exe
t1=$(date +%s.%N)
snapshot >"$after"
echo "console scan: $(echo "$t1 - $t0" | bc) s; the Wine server:"
spent "$before" "$after" | grep wine-server
rm -f "$before" "$after"
