#!/usr/bin/env bash
# Closing the window while a scan or a repair runs, ROUNDS times each
# (VELTRANE_CLOSE_ROUNDS, 20 by default), with a busy process beside it: the
# program ends promptly with exit code 0, its trace (VELTRANE_TRACE) shows no
# page made or shown once the main window is destroyed, and every planted key
# that an interrupted repair removed is in that repair's backup.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-close-during-work
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup close-
require_file "$app/Veltrane.exe" "$driver"
require_program unzip
rounds=${VELTRANE_CLOSE_ROUNDS:-20}
planted=1200
trace=$work/trace.txt
export VELTRANE_TRACE
VELTRANE_TRACE=$(win_path "$trace")

# File classes whose open command names a program that is not there: the
# first group finds them one by one early in its walk (their names sort
# first), and the repair has as many to delete.
python3 - "$work/classes.reg" "$planted" <<'PY'
import sys
lines = ["REGEDIT4", ""]
for i in range(int(sys.argv[2])):
    lines += ["[HKEY_LOCAL_MACHINE\\Software\\Classes\\AaVeltraneClose.%05d\\shell\\open\\command]" % i,
              '@="C:\\\\nowhere\\\\ghost%05d.exe \\"%%1\\""' % i, ""]
open(sys.argv[1], "w").write("\r\n".join(lines) + "\r\n")
PY
plant() { "$run" regedit /s "$(win_path "$work/classes.reg")" >/dev/null 2>&1 || fail "planting the classes"; }
# The planted classes whose open command is still there (the repair deletes the command's key).
present() { drive subkeys-having 'Software\Classes' AaVeltraneClose. 'shell\open\command' | sort -u; }
plant
[ "$(present | wc -l)" = "$planted" ] || fail "planted $(present | wc -l) of $planted classes"

# Something else keeps a core busy the whole time.
python3 -c 'while True: pass' &
load=$!
trap 'stop_app; kill "$load" 2>/dev/null' EXIT

# ends_cleanly LABEL: the window goes, the process exits with 0 within 15
# seconds, and no page was made or shown after the main window was destroyed.
ends_cleanly() {
    drive wait-gone 30000 >/dev/null ||
        fail "$1: the main window did not close (page $(drive page), box '$(drive box 500)')"
    local waited=0
    while kill -0 "$app_pid" 2>/dev/null && [ "$waited" -lt 150 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        fail "$1: the process was still running 15 s after its window closed"
        kill "$app_pid" 2>/dev/null
    fi
    wait "$app_pid"
    local code=$?
    app_pid=
    [ "$code" = 0 ] || fail "$1: exit code $code"
    grep -q 'main window destroyed' "$trace" || fail "$1: no trace of the window's end"
    local late
    late=$(sed -n '/main window destroyed/,$p' "$trace" | grep ' page ')
    [ -z "$late" ] || fail "$1: after the window was destroyed: $late"
}

# answer_close: the question the close asks now (stop the scan, stop the
# repair, leave the findings) is answered Yes; a repair that ended first asks nothing.
answer_close() {
    local said
    said=$(drive box 8000) || { echo "(no question; page $(drive page))"; return 0; }
    case $said in
        "$stop_question" | "$close_question" | 'Stop the repair and close Veltrane?'*) drive answer 6 5000 >/dev/null ;;
        *) fail "closing asked '$said'"; drive answer 6 5000 >/dev/null ;;
    esac
    echo "$said" | head -1
}

# The close arrives at a different moment of the scan each round: in its
# first moments, or while the first group walks the planted classes.
scan_stopped=0
for round in $(seq "$rounds"); do
    rm -f "$trace"
    start_app
    drive post-click 1001 >/dev/null
    expect_page Scan
    if [ $((round % 2)) = 0 ]; then
        for _ in $(seq 300); do
            case $(drive text 1030) in 'HKEY_CLASSES_ROOT\AaVeltraneClose'*) break ;; esac
        done
    fi
    drive close >/dev/null
    case $(answer_close) in Stop\ scanning*) scan_stopped=$((scan_stopped + 1)) ;; esac
    ends_cleanly "scan round $round"
done
echo "scan rounds: $rounds, closed while scanning: $scan_stopped ($SECONDS s)"
[ "$scan_stopped" -ge $((rounds / 2)) ] || fail "only $scan_stopped closes came while the scan ran"

# A scan stopped once the first group has found most of the classes, the
# repair of those, and the close while it backs up or deletes.
newest_backup() { ls -t "$data/Backup/"*.zip 2>/dev/null | head -1; }
repair_stopped=0 partly=0
for round in $(seq "$rounds"); do
    rm -f "$trace"
    start_app
    drive post-click 1001 >/dev/null
    expect_page Scan
    for _ in $(seq 600); do
        [ "$(drive text 1075)" -ge 900 ] 2>/dev/null && break
        sleep 0.05
    done
    drive post-click 1001 >/dev/null
    expect_box 6 "$stop_question"
    expect_page ScanResult 60000
    found=$(drive text 1075 ScanResult)
    drive post-click 1001 >/dev/null
    drive answer 6 20000 >/dev/null || fail "repair round $round: no question before the repair"
    # Even rounds close during the backup, odd ones once the deletions run.
    if [ $((round % 2)) = 1 ]; then
        for _ in $(seq 600); do
            status=$(drive text 1030)
            case $status in 'Fixed '* | 'Already gone'* | 'Skipped'* | 'Repaired '*) break ;; esac
        done
        echo "repair round $round: closing at '$status' on page $(drive page)"
    fi
    drive close >/dev/null
    said=$(answer_close)
    echo "repair round $round: $said ($SECONDS s)"
    case $said in 'Stop the repair'*) repair_stopped=$((repair_stopped + 1)) ;; esac
    ends_cleanly "repair round $round"
    # What is gone of the planted classes is in the newest backup.
    gone=$(comm -23 <(seq -f 'AaVeltraneClose.%05g' 0 $((planted - 1))) <(present))
    if [ -n "$gone" ]; then
        backup=$(newest_backup)
        if [ -z "$backup" ]; then
            fail "repair round $round: $(echo "$gone" | wc -l) classes gone without a backup"
        else
            saved=$(unzip -p "$backup" '*.reg' | python3 -c '
import re, sys
data = sys.stdin.buffer.read()
text = data.decode("utf-16") if data[:2] == b"\xff\xfe" else data.decode("latin-1")
print("\n".join(sorted(set(re.findall(r"^\[[^\]\r\n]*\\(AaVeltraneClose\.\d+)", text, re.M)))))')
            unsaved=$(comm -23 <(echo "$gone") <(echo "$saved") | head -3)
            [ -z "$unsaved" ] || fail "repair round $round: gone but not in $(basename "$backup"): $unsaved"
        fi
        n=$(echo "$gone" | wc -l)
        # Deletions done and the close asked: the repair was stopped part-way.
        case $said in 'Stop the repair'*) partly=$((partly + 1)) ;; esac
        echo "repair round $round: $found found, $n planted classes deleted before the close"
    fi
    plant
done
echo "repair rounds: $rounds, closed while repairing: $repair_stopped, stopped part-way: $partly"
[ "$repair_stopped" -ge $((rounds / 2)) ] || fail "only $repair_stopped closes came while the repair ran"
[ "$partly" -ge 1 ] || fail "no close came while the repair was deleting"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
