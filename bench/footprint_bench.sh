#!/usr/bin/env bash
# What the window program weighs: its start, its memory and its file.
#   bash bench/footprint_bench.sh [WORK_DIR]     (default build/bench-run; BENCH_SIZE=0.5)
# - Start to the main window painted, against Wine's Notepad started the same
#   way: gui_driver.exe time-start starts each program and stops the clock once
#   its window shows with nothing left to paint. BENCH_PAIRS (default 5) pairs,
#   the two alternating; the figure is the median of each and their ratio.
# - The peak working set after a scan of the corpus prefix of size BENCH_SIZE
#   (made by tools/make-corpus.py and shared with bench/run.sh): Start Scan is
#   pressed and the peak is read when the results page shows.
# - The size of Veltrane.exe.
# BENCH_BASELINE=DIR measures the Veltrane.exe found there too, in the same run
# (an earlier build, say), each start pair then alternating all three programs.
# Prints one RESULT line per program. BENCH_NO_BUILD=1 skips the build;
# BENCH_NO_SCAN=1 leaves the scan out (start and size only).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
work=$(mkdir -p "${1:-$build/bench-run}" && cd "${1:-$build/bench-run}" && pwd)
size=${BENCH_SIZE:-0.5}
pairs=${BENCH_PAIRS:-5}
run="$build/wine-run.sh"
driver=$build/bin/gui_driver.exe

[ -n "${BENCH_NO_BUILD:-}" ] || bash "$root/tools/build.sh" Veltrane gui_driver >/dev/null
drive() { "$run" "$driver" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p" | head -1; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
load() { cut -d' ' -f1 /proc/loadavg; }

# Each program in a folder of its own (the window program writes its settings beside itself).
names=(current) sources=("$build/bin")
[ -z "${BENCH_BASELINE:-}" ] || { names+=(baseline) sources+=("$BENCH_BASELINE"); }
for i in "${!names[@]}"; do
    mkdir -p "$work/footprint-${names[$i]}"
    cp "${sources[$i]}/Veltrane.exe" "$work/footprint-${names[$i]}/"
done

source "$root/bench/corpus_prefix.bash"
make_corpus_prefix "$size"
export VELTRANE_WINEPREFIX=$work/size-$size/prefix
# The server loads the prefix's registry once; no figure pays for it.
"$run" cmd /c exit >/dev/null 2>&1

# A Notepad kept open for the whole run keeps Wine's desktop process up, so
# that no start pays for starting it again (each would otherwise).
"$run" notepad >/dev/null 2>&1 &
keeper=$!
trap 'kill "$keeper" 2>/dev/null; wait "$keeper" 2>/dev/null || true' EXIT
sleep 3

# Start: a first start of each warms the file cache; then the pairs.
time_start() {
    local t
    t=$(drive time-start "$@") || { echo "time-start $*: $t" >&2; return 1; }
    field "$t" start_ms
}
notepad_ms=() declare -A starts
time_start Notepad 'C:\windows\notepad.exe' >/dev/null
for name in "${names[@]}"; do time_start '#32770' "$(winpath "$work/footprint-$name/Veltrane.exe")" >/dev/null; done
loads=()
for pair in $(seq "$pairs"); do
    loads+=("$(load)")
    notepad_ms+=("$(time_start Notepad 'C:\windows\notepad.exe')")
    for name in "${names[@]}"; do
        starts[$name]+=" $(time_start '#32770' "$(winpath "$work/footprint-$name/Veltrane.exe")")"
    done
done
notepad=$(median "${notepad_ms[@]}")
echo "Notepad, start to painted: median ${notepad} ms of ${notepad_ms[*]}; load ${loads[*]}"

for name in "${names[@]}"; do
    exe=$work/footprint-$name/Veltrane.exe
    # shellcheck disable=SC2086
    start=$(median ${starts[$name]})
    idle= timed=
    if [ -z "${BENCH_NO_SCAN:-}" ]; then
        "$run" "$exe" >/dev/null 2>&1 &
        app=$!
        drive wait-main 120000 >/dev/null || { echo "$name: the window did not show" >&2; kill "$app"; continue; }
        sleep 2  # the splash screen and the first paint settle
        idle=$(drive peak-memory)
        timed=$(drive time-scan 3600000) || echo "$name: $timed" >&2
        drive close >/dev/null
        drive wait-gone 3000 >/dev/null || drive answer 6 5000 >/dev/null || true
        drive wait-gone 60000 >/dev/null || kill "$app" 2>/dev/null
        wait "$app" 2>/dev/null || true
    fi
    bytes=$(stat -c %s "$exe")
    printf '%s: Veltrane.exe %.1f MB; start to painted: median %s ms (of%s), %.2f x Notepad; ' "$name" \
        "$(echo "$bytes / 1000000" | bc -l)" "$start" "${starts[$name]}" "$(echo "$start / $notepad" | bc -l)"
    printf 'peak working set %s MB after a scan of size %s (%s MB before it; scan %s ms)\n' \
        "$(field "$timed" peak_mb)" "$size" "$(field "$idle" peak_mb)" "$(field "$timed" scan_ms)"
    echo "RESULT program=$name exe_bytes=$bytes start_ms=$start notepad_ms=$notepad" \
        "start_ratio=$(printf '%.3f' "$(echo "$start / $notepad" | bc -l)") peak_mb=$(field "$timed" peak_mb)" \
        "idle_peak_mb=$(field "$idle" peak_mb) size=$size"
done
