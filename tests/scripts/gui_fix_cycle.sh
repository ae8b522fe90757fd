#!/usr/bin/env bash
# The whole program end to end through its window, in a throwaway prefix,
# driven from outside by gui_driver.exe: the no-errors notice with AutoRepair
# off and on, the settings page's logon task, Stop Scan answered Cancel and OK,
# leaving the results page answered No, the question before a repair
# answered No, a repair refused for want of a Backup
# folder, a repair refused while another holds the data folder's lock, the
# repair itself (registry cleaned, exactly one new archive), and
# the restore from the rescue page that gives back byte-identical exports.
# Screenshots of every page go to <build>/artifacts/screenshots/fix-cycle-*.png.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-fix-cycle
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup fix-cycle-
user_task_names
require_file "$app/Veltrane.exe" "$driver"
require_imagemagick_import
no_errors='We found no registry errors on your computer.'

# The program's own processes make keys too: run it once before the baseline.
start_app
stop_app
quiet_baseline

start_app
shoot page0-home

# Nothing to find, AutoRepair off: the scan's own notice, then the home page.
drive post-click 1001 >/dev/null
expect_box 1 "$no_errors"
expect_page Home
drive no-box 1500 >/dev/null || fail "a second notice"

# Settings: AutoRepair on, the logon task registered and removed again (no
# Run value: Windows does not start a program that requires elevation from it).
drive click 1003 >/dev/null
expect_page General
[ "$(drive checked 1008)" = 0 ] || fail "AutoRepair should start off"
[ "$(drive checked 1108)" = 0 ] || fail "start-up box should start clear"
drive click 1108 >/dev/null
drive task "$logon_task" >/dev/null || fail "ticking the start-up box registered no logon task"
"$run" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Veltrane >/dev/null 2>&1 && fail "a Run value was written"
drive click 1008 >/dev/null
[ "$(drive checked 1008)" = 1 ] || fail "AutoRepair did not tick"
shoot page6-settings
drive click 1108 >/dev/null
drive task "$logon_task" >/dev/null && fail "clearing the start-up box left the logon task"
drive click 1001 >/dev/null
expect_page Home

# Nothing to find, AutoRepair on: the results page's first paint tells it.
drive post-click 1001 >/dev/null
expect_box 1 "$no_errors"
expect_page Home
drive no-box 1500 >/dev/null || fail "a second notice"
# With findings AutoRepair goes straight on into the repair
# (gui_window_states.sh): off for the steps below.
drive click 1003 >/dev/null
drive click 1008 >/dev/null
[ "$(drive checked 1008)" = 0 ] || fail "AutoRepair did not clear"
drive click 1001 >/dev/null

plant_bulk 40000
plant_stale
cli scan --json >"$work/scan.json" || fail "console scan"
[ "$(planted_in "$work/scan.json" | sort)" = "$expected_planted" ] || fail "console scan: $(planted_in "$work/scan.json")"
snapshot_keys "$work/scan.json" "$work/before"
read -r g1 g2 g3 total < <(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(*d["groups"], d["total"])' "$work/scan.json")
echo "expected: groups $g1 $g2 $g3, total $total"

# Stop Scan, OK: the scan ends at once on the results or the home page.
drive post-click 1001 >/dev/null
expect_page Scan
drive post-click 1001 >/dev/null
expect_box 6 "$stop_question"
# The indicators stop first (each may take up to a second).
for _ in $(seq 50); do
    page=$(drive page)
    [ "$page" = Scan ] || break
    sleep 0.2
done
case $page in ScanResult | Home) ;; *) fail "after a confirmed stop: $page" ;; esac
if [ "$page" = ScanResult ]; then
    # Leaving with findings unrepaired asks first; Yes leaves.
    drive post-nav 1001 >/dev/null
    expect_box 6 "$leave_question"
    expect_page Home
fi

# Stop Scan, Cancel: the scan goes on to its end. The scan page shows its
# texts at display rate and takes seconds at most here, so Stop is pressed
# at once and the page is shot behind the question.
drive post-click 1001 >/dev/null
expect_page Scan
drive post-click 1001 >/dev/null
shoot page1-scan
expect_box 7 "$stop_question"
# The scan may end the moment Cancel lets it go on: what counts is that it
# ran to its end rather than stopping.
case $(drive page) in Scan | ScanResult) ;; *) fail "Cancel left the scan for $(drive page)" ;; esac
expect_page ScanResult 120000
[ "$(drive text 1173 ScanResult)" = 'Scan Results' ] || fail "after Cancel the scan reads '$(drive text 1173 ScanResult)'"
drive no-box 1500 >/dev/null || fail "a scan with findings showed a notice"
for pair in "1062 $g1" "1063 $g2" "1064 $g3" "1075 $total"; do
    set -- $pair
    [ "$(drive text "$1")" = "$2" ] || fail "label $1 reads '$(drive text "$1")', expected $2"
done
shoot page2-results

# Leaving with No keeps the page and its figures.
drive post-nav 1002 >/dev/null
expect_box 7 "$leave_question"
[ "$(drive page)" = ScanResult ] || fail "No left the results page"
[ "$(drive text 1075)" = "$total" ] || fail "figures changed after No"

# "Fix Errors Now" asks first, No the default: No deletes nothing.
question="Delete $total registry entries? A backup is made first and the rescue page can undo it."
drive post-click 1001 >/dev/null
[ "$(drive box-default 60000)" = '&No' ] || fail "the repair question's default button: $(drive box-default 5000)"
expect_box 7 "$question"
drive no-box 1500 >/dev/null || fail "No went on into the repair"
[ "$(drive page)" = ScanResult ] || fail "No left the results page for $(drive page)"
[ "$(archives)" = 0 ] || fail "No made a backup"

# No Backup folder can be made: nothing is deleted and the user is told why.
touch "$data/Backup" && chmod 444 "$data/Backup"
drive post-click 1001 >/dev/null
expect_box 6 "$question"
said=$(drive answer 1 60000)
case $said in *'Backup failed. Nothing was changed.') ;; *) fail "blocked repair said '$said'" ;; esac
echo "blocked repair: $said"
expect_page ScanResult
cli scan --json >"$work/scan-blocked.json"
[ "$(planted_in "$work/scan-blocked.json" | sort)" = "$expected_planted" ] || fail "entries deleted without a backup"
chmod 644 "$data/Backup" && rm -f "$data/Backup"

# Another repair holds the data folder's lock: nothing is deleted, the user is told.
"$run" "$driver" hold-file "$(win_path "$data/Repair.lock")" 15000 >/dev/null 2>&1 &
holder=$!
for _ in $(seq 100); do [ -e "$data/Repair.lock" ] && break; sleep 0.1; done
[ -e "$data/Repair.lock" ] || fail "the lock was not taken"
drive post-click 1001 >/dev/null
expect_box 6 "$question"
said=$(drive answer 1 60000)
[ "$said" = 'Another repair is running. Nothing was changed.' ] ||
    fail "repair beside another said '$said'"
echo "repair beside another: $said"
expect_page ScanResult
wait "$holder"
cli scan --json >"$work/scan-locked.json"
[ "$(planted_in "$work/scan-locked.json" | sort)" = "$expected_planted" ] || fail "entries deleted beside another repair"
[ "$(archives)" = 0 ] || fail "a backup was made beside another repair"

# The repair (the fixing page shows while it runs: gui_window_states.sh).
drive post-click 1001 >/dev/null
expect_box 6 "$question"
expect_page FixResult 120000
drive wait-text 1075 "$total" 120000 >/dev/null || fail "fixed count reads '$(drive text 1075)', expected $total"
sleep 1
last=$(drive text 1174)
case $last in *', 20'[0-9][0-9]' ('[0-9][0-9]:[0-9][0-9]:[0-9][0-9]')') ;; *) fail "last scan text '$last'" ;; esac
shoot page4-fix-completed
drive show-page 3 >/dev/null
[ "$(drive text 1030)" = 'Finished clear.' ] || fail "status label reads '$(drive text 1030)'"
shoot page3-fixing
drive show-page 4 >/dev/null
cli scan --json >"$work/scan-fixed.json"
[ -z "$(planted_in "$work/scan-fixed.json")" ] || fail "findings left after the repair"
[ "$(archives)" = 1 ] || fail "expected exactly one archive, found $(archives)"

# Restore from the rescue page.
drive click 1002 >/dev/null
expect_page Rescue
rows=$(drive rows)
echo "rescue list: $rows"
[ "$(printf '%s\n' "$rows" | grep -c .)" = 1 ] || fail "rescue list: $rows"
drive select-row 0 >/dev/null || fail "select row"
shoot page5-rescue
drive post-click 1001 >/dev/null
expect_restore_box 6
said=$(drive answer 1 60000) || fail "no restore message box"
case $said in $'Restore OK!\nKeys written: '[1-9]*', values written: '[1-9]*.) ;; *) fail "restore said '$said'" ;; esac
snapshot_keys "$work/scan.json" "$work/after"
same_snapshots "$work/before" "$work/after" || fail "restored keys differ from before the repair"
ls "$data/Backup" | grep -qv '\.zip$' && fail "restore left files in the Backup folder: $(ls "$data/Backup")"

# Remove: No keeps the archive, Yes deletes it and its row.
drive select-row 0 >/dev/null
drive post-click 1002 >/dev/null
row=$(printf '%s\n' "$rows" | sed -n 1p)
question="Remove the backup ${row%%$'\t'*} of ${row#*$'\t'}?"$'\nA removed backup cannot be restored.'
expect_box 7 "$question"
[ "$(archives)" = 1 ] || fail "No removed the archive"
drive post-click 1002 >/dev/null
expect_box 6 "$question"
for _ in $(seq 25); do [ "$(archives)" = 0 ] && break; sleep 0.2; done
[ "$(archives)" = 0 ] || fail "Yes kept the archive"
[ -z "$(drive rows)" ] || fail "row stayed after removal"
[ "$(drive enabled 1001)$(drive enabled 1002)" = 00 ] || fail "Restore and Remove enabled with no backup left"
# The focus does not stay on the disabled Remove button.
wait_focus '1013 '

drive click 1003 >/dev/null
drive click 1008 >/dev/null
stop_app
grep -qx 'AutoRepair=1' <(tr -d '\r' <"$data/Veltrane.ini") || fail "AutoRepair not saved"
app_folder_untouched "after the window's scans, fixes and restore"
echo "screenshots in $shots"
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
