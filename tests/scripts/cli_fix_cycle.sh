#!/usr/bin/env bash
# The whole cycle through veltrane-cli in a throwaway prefix: stale entries of
# every group are found by scan, fix backs them up into exactly one archive
# and deletes them, backups lists the archive, restore brings the registry
# back so that exports of the affected keys equal those taken before, byte for
# byte. A Backup folder that cannot be written stops fix before any deletion;
# a repair holding the data folder's lock stops a second fix and a restore.
# Everything is written to the user's data folder, nothing beside the
# program; an older version's data there moves over once, told on stderr.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" cli-fix-cycle
source "$here/prerequisites.bash"
driver=$build/bin/gui_driver.exe
require_file "$app/veltrane-cli.exe" "$driver"

# An older version's data beside the program: the first run moves it, never
# over the user's own file (the settings already there stay), and says where.
mkdir -p "$app/Backup"
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z: z.writestr("Backup20190101120000.reg", b"")' "$app/Backup/Backup20190101120000.zip"
printf 'older list\r\n' >"$app/IgnoreList.dat"
printf '[Options]\r\nAutoRepair=1\r\n' >"$app/Veltrane.ini"
printf '[Options]\r\nAutoRepair=0\r\n' >"$data/Veltrane.ini"
"$run" "$app/veltrane-cli.exe" backups >/dev/null 2>"$work/moved.err"
said=$(tr -d '\r' <"$work/moved.err")
[ "$said" = "The ignore list and 1 backup of an older version of Veltrane were moved from $app_win\\ to $data_win\\, where Veltrane keeps each user's own data now.
Left in $app_win\\ (a file of that name was already in $data_win\\ or could not be written): Veltrane.ini." ] ||
    fail "the move said: $said"
[ -f "$data/Backup/Backup20190101120000.zip" ] && [ -f "$data/IgnoreList.dat" ] || fail "the older data did not move"
[ -e "$app/Backup" ] || [ -e "$app/IgnoreList.dat" ] && fail "moved data stayed beside the program"
grep -q 'AutoRepair=0' "$data/Veltrane.ini" || fail "the user's own settings were overwritten"
"$run" "$app/veltrane-cli.exe" backups >/dev/null 2>"$work/moved-again.err"
[ -s "$work/moved-again.err" ] && fail "a second run said: $(cat "$work/moved-again.err")"
rm -rf "$app/Veltrane.ini" "$data/IgnoreList.dat" "$data/Backup"

quiet_baseline
plant_stale
cli scan --json >"$work/scan.json" || fail "scan"
found=$(planted_in "$work/scan.json" | sort)
[ "$found" = "$expected_planted" ] || fail "scan found: $found"
total=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$work/scan.json")
echo "scan: $total findings"
snapshot_keys "$work/scan.json" "$work/before"

# A read-only file where the Backup folder belongs: nothing may be deleted.
touch "$data/Backup" && chmod 444 "$data/Backup"
cli fix --quiet >"$work/fix-blocked.txt"
rc=$?
[ "$rc" = 1 ] || fail "fix without a backup folder exited $rc"
tail -n 1 "$work/fix-blocked.txt" | grep -q 'Backup failed\. Nothing was changed\.$' ||
    fail "blocked fix said: $(cat "$work/fix-blocked.txt")"
grep -q '^Fixed ' "$work/fix-blocked.txt" && fail "blocked fix deleted something"
cli scan --json >"$work/scan-after-blocked.json"
[ "$(planted_in "$work/scan-after-blocked.json" | sort)" = "$expected_planted" ] || fail "entries gone after a failed backup"
echo "blocked: $(tr '\n' ' ' <"$work/fix-blocked.txt")"
chmod 644 "$data/Backup" && rm -f "$data/Backup"

(cli fix --quiet >"$work/fix.txt") &
first=$!
for _ in $(seq 400); do [ -e "$data/Repair.lock" ] && break; sleep 0.05; done
[ -e "$data/Repair.lock" ] || fail "the first fix never took the lock"
cli fix --quiet >"$work/fix-second.txt"
rc=$?
wait "$first" || fail "fix"
[ "$rc" = 1 ] || fail "the second fix exited $rc"
[ "$(cat "$work/fix-second.txt")" = 'Another repair is running. Nothing was changed.' ] ||
    fail "the second fix said: $(cat "$work/fix-second.txt")"
echo "second fix: $(cat "$work/fix-second.txt")"
[ -e "$data/Repair.lock" ] && fail "the lock file stayed"
cat "$work/fix.txt"
# Wine may have made a volatile empty key of its own since the scan (a busy
# machine lets the server end between processes): fix repairs what it found.
found_by_fix=$(sed -n 's/^Total Errors Found: //p' "$work/fix.txt")
[ "${found_by_fix:-0}" -ge "$total" ] || fail "fix found $found_by_fix, the scan $total"
total=$found_by_fix
for line in 'Creating backup...' 'Finished backup.' 'Start clear...' 'Finished clear.' "Total Errors Fixed: $total"; do
    grep -qxF "$line" "$work/fix.txt" || fail "fix did not print '$line'"
done
[ "$(grep -c '^Fixed Success: ' "$work/fix.txt")" = "$total" ] || fail "not every finding was fixed"
cli scan --json >"$work/scan-after-fix.json"
[ -z "$(planted_in "$work/scan-after-fix.json")" ] || fail "findings left after the fix"
[ "$(archives)" = 1 ] || fail "expected one archive, found $(archives)"
ls "$data/Backup" | grep -qiv '\.zip$' && fail "the Backup folder holds more than archives: $(ls "$data/Backup")"
grep -q '^LastScanTime=[0-9]\{14\}' <(tr -d '\r' <"$data/Veltrane.ini") || fail "no scan history"

cli backups >"$work/backups.txt" || fail "backups"
cat "$work/backups.txt"
[ "$(wc -l <"$work/backups.txt")" = 1 ] || fail "backups listed $(wc -l <"$work/backups.txt") rows"
name=$(cut -f1 "$work/backups.txt")

# A repair holds the lock: the restore says so and changes nothing.
"$run" "$driver" hold-file "$(win_path "$data/Repair.lock")" 15000 >/dev/null 2>&1 &
holder=$!
for _ in $(seq 100); do [ -e "$data/Repair.lock" ] && break; sleep 0.1; done
[ -e "$data/Repair.lock" ] || fail "the lock was not taken"
"$run" "$app/veltrane-cli.exe" restore "$name" >"$work/restore-locked.txt" 2>&1
rc=$?
[ "$rc" = 1 ] || fail "restore beside a repair exited $rc"
[ "$(tr -d '\r' <"$work/restore-locked.txt")" = \
    'Another repair or restore is running. Nothing was restored.' ] ||
    fail "restore beside a repair said: $(cat "$work/restore-locked.txt")"
echo "restore beside a repair: $(tr -d '\r' <"$work/restore-locked.txt")"
[ -d "$data/Backup/$name" ] && fail "restore beside a repair made its folder"
wait "$holder"
cli scan --json >"$work/scan-restore-locked.json"
[ -z "$(planted_in "$work/scan-restore-locked.json")" ] || fail "restore beside a repair wrote to the registry"

cli restore "$name" >"$work/restore.txt" || fail "restore"
grep -qxF 'Restore OK!' "$work/restore.txt" || fail "restore said: $(cat "$work/restore.txt")"
[ -d "$data/Backup/$name" ] && fail "restore folder left behind"
snapshot_keys "$work/scan.json" "$work/after"
same_snapshots "$work/before" "$work/after" || fail "the restored keys differ from before the repair"
cli scan --json >"$work/scan-after-restore.json"
[ "$(planted_in "$work/scan-after-restore.json" | sort)" = "$expected_planted" ] || fail "restore did not bring the entries back"

cli restore Backup19990101000000 >/dev/null && fail "restoring a missing archive succeeded"
[ -e "$data/Backup/Backup19990101000000" ] && fail "a missing archive left its restore folder"
app_folder_untouched "after scans, fixes and restores"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
