#!/usr/bin/env bash
# A repair undone from the fix-completed page, through its window in a
# throwaway prefix: the fixing page counts "N of M" while it works, fix
# completed says what was repaired and that a backup was made, and "Undo this
# repair" restores that archive on the rescue page, counting its keys while
# the window keeps answering, until the registry exports byte-equal to before.
# On the way the review page opens without pictures in between.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-undo-repair
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup undo-
require_file "$app/Veltrane.exe" "$driver"
require_imagemagick_import
require_program gcc
require_file /usr/include/X11/Xlib.h
xframes=$work/xframes
gcc -O2 -o "$xframes" "$here/../driver/xframes.c" -lX11 || fail "building xframes"
bulk=3000

start_app
stop_app
quiet_baseline
plant_stale
# Enough stale uninstall entries (one key each) that both counts show on their way.
python3 - "$work/ghosts.reg" "$bulk" <<'PY'
import sys
lines = ["REGEDIT4", ""]
for i in range(int(sys.argv[2])):
    lines += ["[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VtGhost%04d]" % i,
              '"DisplayName"="Ghost %d"' % i, '"UninstallString"="C:\\\\nowhere\\\\unins%04d.exe"' % i, ""]
open(sys.argv[1], "w").write("\r\n".join(lines))
PY
"$run" regedit /s "$(win_path "$work/ghosts.reg")" >/dev/null 2>&1 || fail "planting $bulk uninstall entries"

# The keys the repair changes, exported whole (a parent covers its many ghosts).
python3 - "$work/keys.json" <<'PY'
import json, sys
keys = [r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help",
        r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\OpenSaveMRU",
        r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall",
        r"HKEY_CURRENT_USER\AppEvents\Schemes\Apps\GhostApp",
        r"HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall",
        r"HKEY_CLASSES_ROOT\Wow6432Node\CLSID\{0B5E1D2A-32B1-4C1E-9A6F-5E0E3D2C1B00}"]
json.dump({"findings": [{"keyPath": k} for k in keys]}, open(sys.argv[1], "w"))
PY
snapshot_keys "$work/keys.json" "$work/before"

start_app
drive post-click 1001 >/dev/null
expect_page ScanResult 300000
found=$(drive text 1075)
echo "found: $found"
[ "${found:-0}" -ge $((bulk + 6)) ] || fail "the scan found $found, expected at least $((bulk + 6))"

# The review page opens in one picture: none between the results page and it
# shows scroll bars over the old page or a half-painted page (see
# gui_window_states.sh). Wine's list view leaves an owner-data list's rows out
# of the page's picture and draws them itself just after it: about 1,300
# pixels of one copy, allowed here (the rows showing at all is gui_dpi.sh's).
# A loaded machine can stretch one paint over several screen copies, so the
# page is opened up to three times: a fault shows in every opening.
limit=2500
best=
for attempt in 1 2 3; do
    DISPLAY=$display "$xframes" $(drive page-rect) 3000 >"$work/frames.txt" &
    capture=$!
    sleep 0.5
    drive post-click 1214 >/dev/null
    wait "$capture"
    read -r _ frames _ between _ foreign _ pixels <"$work/frames.txt"
    echo "opening the review page ($attempt): $(cat "$work/frames.txt")"
    expect_page Review
    drive show-page 2 >/dev/null
    expect_page ScanResult
    [ -z "$best" ] || [ "$pixels" -lt "$best" ] && best=$pixels
    [ "$pixels" -le $limit ] && break
done
[ "$best" -le $limit ] || fail "every picture between the results and the review page had pixels of neither, at best $best"

# The repair: "N of M entries" counts up on the fixing page.
drive post-click 1001 >/dev/null
drive answer-watch 6 1191 FixResult 600000 >"$work/fixing.txt" || fail "the repair did not end on fix completed"
progress=$(tr -d '\r' <"$work/fixing.txt" | sed -n 's/^text: //p')
echo "fixing page counts: $(printf '%s\n' "$progress" | wc -l), last: $(printf '%s\n' "$progress" | tail -1)"
printf '%s\n' "$progress" | grep -vqE "^[0-9]+ of $found entries\$" && fail "fixing page counts: $progress"
between=$(printf '%s\n' "$progress" | awk -v m="$found" '$1 > 0 && $1 < m + 0' | wc -l)
[ "$between" -ge 1 ] || fail "no count between 0 and $found on the fixing page: $progress"
# The last count may show for less than a sample before fix completed does;
# that page's own count is checked below.

# Fix completed: what was repaired, the backup, and the way back.
expect_page FixResult
archive=$(ls "$data/Backup" | grep -i '\.zip$')
[ "$(archives)" = 1 ] || fail "expected one archive, found: $archive"
note=$(drive text 1030)
echo "fix completed: $note"
case $note in "Repaired $found entries, skipped 0. A backup was made first (${archive%.zip}): \"Undo this repair\" puts back what was removed."*) ;;
    *) fail "fix completed says: $note" ;; esac
[ "$(drive visible 1192)" = 1 ] || fail "no Undo button"
[ "$(drive name 1192)" = 'Undo this repair' ] || fail "the Undo button is named '$(drive name 1192)'"
shoot fix-completed
cli scan --json >"$work/scan-fixed.json"
[ -z "$(planted_in "$work/scan-fixed.json")" ] || fail "findings left after the repair"

# Undo: the rescue page restores that archive with its count of keys, the
# window answering all along, and says what it wrote.
drive post-click 1192 >/dev/null
expect_page Rescue
drive answer-watch 6 1193 box 600000 >"$work/restoring.txt" || fail "the restore never ended"
restoring=$(tr -d '\r' <"$work/restoring.txt" | sed -n 's/^text: //p')
longest=$(tr -d '\r' <"$work/restoring.txt" | sed -n 's/^longest //p')
echo "rescue page during the restore: $(printf '%s\n' "$restoring" | tr '\n' '|')"
echo "window answers: first after the question $(tr -d '\r' <"$work/restoring.txt" | sed -n 's/^settle //p')ms, then at most ${longest}ms"
printf '%s\n' "$restoring" | grep -qE '^Restoring: [1-9][0-9]* of [0-9]+ keys$' || fail "no count of keys: $restoring"
[ "${longest:-99999}" -lt 1000 ] || fail "the window did not answer for ${longest}ms during the restore"
said=$(drive answer 1 20000)
case $said in $'Restore OK!\nKeys written: '[1-9]*', values written: '[1-9]*.) ;; *) fail "restore said '$said'" ;; esac
details=$(drive text 1193)
echo "details: $details"
case $details in "${archive%.zip} holds "*" keys and "*" values ($found findings) from the scan of "*) ;;
    *) fail "the details line: $details" ;; esac
[ "$(drive rows | cut -f1)" = "${archive%.zip}" ] || fail "rescue list: $(drive rows)"
shoot rescue-after-undo
snapshot_keys "$work/keys.json" "$work/after"
same_snapshots "$work/before" "$work/after" || fail "the undone keys differ from before the repair"
ls "$data/Backup" | grep -qv '\.zip$' && fail "the restore left files in the Backup folder: $(ls "$data/Backup")"

stop_app
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
