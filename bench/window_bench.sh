#!/usr/bin/env bash
# The scan as the user meets it, against a raw walk of the whole registry:
#   bash bench/window_bench.sh [WORK_DIR]     (default build/bench-run; BENCH_SIZES="0.5 1 2")
# On each size's corpus prefix (made by tools/make-corpus.py as bench/run.sh
# makes it, and shared with it) it times, one after the other:
#   - registry_walk.exe: opens every key of HKLM and HKU once and reads its values;
#   - veltrane-cli scan, output redirected, with its process start;
#   - Veltrane.exe: started and shown, then gui_driver presses Start Scan and the
#     clock stops when the results page shows; also the peak working set.
# Prints one RESULT line per size with the load average at the start of each
# round; BENCH_RUNS (default 3) rounds, each figure the best of them.
# BENCH_PROGRAMS=DIR times the Veltrane.exe and veltrane-cli.exe found there
# (an earlier build, say) instead of the build's own; BENCH_BASELINE=DIR times
# those of DIR too, in the same rounds right after the raw walk, and prints
# both sides' ratios; BENCH_NO_BUILD=1 skips the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}
work=$(mkdir -p "${1:-$build/bench-run}" && cd "${1:-$build/bench-run}" && pwd)
sizes=${BENCH_SIZES-0.5 1 2}
run="$build/wine-run.sh"
driver=$build/bin/gui_driver.exe

now() { date +%s.%N; }
load() { cut -d' ' -f1 /proc/loadavg; }
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p" | head -1; }
best() { printf '%s\n' "$@" | sort -g | head -1; }
rounds=${BENCH_RUNS:-3}
drive() { "$run" "$driver" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

[ -n "${BENCH_NO_BUILD:-}" ] || bash "$root/tools/build.sh" Veltrane veltrane-cli gui_driver registry_walk >/dev/null
programs=${BENCH_PROGRAMS:-$build/bin}

# The console's scan with its process start, in seconds.
time_cli() {
    local t0
    t0=$(now)
    "$run" "$1/veltrane-cli.exe" scan >"$dir/cli-scan.txt" 2>/dev/null
    echo "$(now) - $t0" | bc -l
}
# The window's scan, Start Scan to the results page: "SECONDS PEAK_MB IDLE_MB"
# (the peak working set, and the one before the scan).
time_window() {
    local app=$dir/window app_pid idle timed
    rm -rf "$app" && mkdir -p "$app"
    cp "$1/Veltrane.exe" "$app/"
    "$run" "$app/Veltrane.exe" >/dev/null 2>&1 &
    app_pid=$!
    if ! drive wait-main 120000 >/dev/null; then
        echo "size $2: the window did not show" >&2
        kill "$app_pid"
        echo "0 0 0"
        return
    fi
    sleep 2  # the splash screen and the first paint settle
    idle=$(drive peak-memory)
    timed=$(drive time-scan 3600000) || echo "size $2: $timed" >&2
    drive close >/dev/null
    drive wait-gone 60000 >/dev/null || kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null || true
    echo "$(echo "$(field "$timed" scan_ms) / 1000" | bc -l) $(field "$timed" peak_mb) $(field "$idle" peak_mb)"
}

source "$root/bench/corpus_prefix.bash"
for size in $sizes; do
    dir=$work/size-$size
    make_corpus_prefix "$size"
    export VELTRANE_WINEPREFIX=$dir/prefix
    if [ -f "$dir/restore-pending" ]; then
        echo "size $size: a bench/run.sh repair is not restored yet; run bench/run.sh first" >&2
        continue
    fi
    # The server loads the prefix's registry once; no figure pays for it.
    "$run" cmd /c exit >/dev/null 2>&1
    echo "== size $size"

    # BENCH_RUNS rounds of the three, one after the other; each figure is the
    # best of its rounds, as other work on the machine only ever adds time.
    walks=() raws=() clis=() windows=() loads=() peak=0 idle=
    base_clis=() base_windows=()
    for round in $(seq "$rounds"); do
        loads+=("$(load)")
        t0=$(now)
        raw=$("$run" "$build/bin/registry_walk.exe" 2>/dev/null | tr -d '\r' | sed -n 's/^RESULT //p')
        raws+=("$(echo "$(now) - $t0" | bc -l)") walks+=("$(field "$raw" walk_s)")

        # The baseline first, then the programs measured, each console then window.
        line="round $round: walk ${walks[-1]} s"
        if [ -n "${BENCH_BASELINE:-}" ]; then
            base_clis+=("$(time_cli "$BENCH_BASELINE")")
            read -r seconds _ _ <<<"$(time_window "$BENCH_BASELINE" "$size")"
            base_windows+=("$seconds")
            line+=", baseline console ${base_clis[-1]} s, window ${base_windows[-1]} s"
        fi
        clis+=("$(time_cli "$programs")")
        read -r seconds peak_mb idle <<<"$(time_window "$programs" "$size")"
        windows+=("$seconds")
        peak=$(printf '%s\n' "$peak" "$peak_mb" | sort -g | tail -1)
        echo "$line, console ${clis[-1]} s, window ${windows[-1]} s, load ${loads[-1]}"
    done
    raw_s=$(best "${raws[@]}") cli_s=$(best "${clis[@]}") window_s=$(best "${windows[@]}")
    load_raw=$(printf '%s ' "${loads[@]}") load_cli=$load_raw load_window=$load_raw

    walk_s=$(best "${walks[@]}") keys=$(field "$raw" keys)
    total=$(tr -d '\r' <"$dir/cli-scan.txt" | sed -n 's/^Total: //p')
    printf 'registry keys %d; findings %s\n' "$keys" "$total"
    printf 'raw walk of the whole registry: %.2f s (%.2f s with its process start), load %s\n' "$walk_s" "$raw_s" \
        "$load_raw"
    printf 'veltrane-cli scan with its process start: %.2f s, load %s\n' "$cli_s" "$load_cli"
    printf 'Veltrane.exe, Start Scan to the results page: %.2f s, peak working set %s MB (%s MB before the scan), load %s\n' \
        "$window_s" "$peak" "$idle" "$load_window"
    printf 'window / raw walk %.2f; console / raw walk %.2f (both with process start %.2f)\n' \
        "$(echo "$window_s / $walk_s" | bc -l)" "$(echo "$cli_s / $walk_s" | bc -l)" "$(echo "$cli_s / $raw_s" | bc -l)"
    if [ -n "${BENCH_BASELINE:-}" ]; then
        base_cli=$(best "${base_clis[@]}") base_window=$(best "${base_windows[@]}")
        printf 'baseline %s: console %.2f s, window %.2f s; window / raw walk %.2f, console / raw walk %.2f\n' \
            "$BENCH_BASELINE" "$base_cli" "$base_window" "$(echo "$base_window / $walk_s" | bc -l)" \
            "$(echo "$base_cli / $walk_s" | bc -l)"
        echo "RESULT size=$size baseline_cli_s=$base_cli baseline_window_s=$base_window"
    fi
    echo "RESULT size=$size keys=$keys walk_s=$walk_s walk_process_s=$raw_s cli_s=$cli_s window_s=$window_s" \
        "peak_mb=$peak idle_peak_mb=$idle load=${load_raw% }"
done
