#!/usr/bin/env bash
# The repair deletes only what is still stale and exactly what the archive
# holds, in a throwaway prefix through the console: an entry healed between
# the scan and the repair, and a key that another program writes between the
# backup's export and its deletion, are left alone, listed as skipped, and
# fix exits 3. Fourteen archives of one second list newest first by number;
# what a cut-off backup or restore left in the Backup folder is removed at the
# next start, and the user is told once.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" cli-repair-guard
source "$here/prerequisites.bash"
require_file "$app/veltrane-cli.exe" "$build/bin/veltrane-cli-hooks.exe"
cp "$build/bin/veltrane-cli-hooks.exe" "$app/"
hooks() { "$run" "$app/veltrane-cli-hooks.exe" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
import_reg() { printf 'REGEDIT4\r\n\r\n%s\r\n' "$2" >"$work/$1.reg"; }

help_key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help'
ghost_key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostApp'

quiet_baseline
plant_stale
cli scan --json >"$work/scan.json" || fail "scan"
[ "$(planted_in "$work/scan.json" | sort)" = "$expected_planted" ] || fail "scan found: $(planted_in "$work/scan.json")"

# Healed after the scan: the help entry names a folder that holds the file.
mkdir -p "$VELTRANE_WINEPREFIX/drive_c/healed" && echo help >"$VELTRANE_WINEPREFIX/drive_c/healed/ghost.hlp"
import_reg heal '[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help]
"ghost.hlp"="C:\\healed"'
# Written after the export, before the deletion: the uninstall entry gains a value.
import_reg rewrite '[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostApp]
"DisplayVersion"="2.0 written during the repair"'
VELTRANE_TEST_IMPORT_AFTER_SCAN="$(win_path "$work/heal.reg")" \
    VELTRANE_TEST_IMPORT_BEFORE_DELETE="$(win_path "$work/rewrite.reg")" \
    hooks fix --quiet >"$work/fix.txt"
rc=$?
cat "$work/fix.txt"
[ "$rc" = 3 ] || fail "fix with skipped findings exited $rc"
grep -qxF "Skipped: changed since the scan: $help_key | ghost.hlp : C:\\nowhere" "$work/fix.txt" ||
    fail "the healed help entry was not skipped"
grep -q "^Skipped: changed since the scan: $(printf '%s' "$ghost_key" | sed 's/\\/\\\\/g')\( |\|$\)" "$work/fix.txt" ||
    fail "the uninstall entry written after the export was not skipped"
grep -q '^Fixed Success: .*\(ghost.hlp\|GhostApp\( \|$\)\)' "$work/fix.txt" && fail "a changed entry was deleted"
grep -qx '2 entries were skipped: they changed since the scan.' "$work/fix.txt" || fail "no summary of the skipped entries"
fixed=$(sed -n 's/^Total Errors Fixed: //p' "$work/fix.txt")
found=$(sed -n 's/^Total Errors Found: //p' "$work/fix.txt")
[ "$fixed" = $((found - 2)) ] || fail "fixed $fixed of $found, expected all but the two skipped"
"$run" reg query "$help_key" /v ghost.hlp 2>/dev/null | tr -d '\r' | grep -q 'C:\\healed' || fail "the healed entry is gone"
"$run" reg query "$ghost_key" /v DisplayVersion >/dev/null 2>&1 || fail "the rewritten uninstall entry is gone"
cli scan --json >"$work/scan-after.json"
left=$(planted_in "$work/scan-after.json" | sort)
[ "$left" = "$(printf '%s\n' "$expected_planted" | grep GhostApp'|')" ] || fail "after the fix: $left"
# The archive never held the value written after the export.
archive=$(ls "$data/Backup"/*.zip)
python3 - "$archive" <<'PY' || fail "the archive holds what was written after its export"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
text = b"".join(z.read(n) for n in z.namelist() if n.endswith(".reg")).decode("utf-16")
sys.exit(1 if "DisplayVersion" in text or "GhostApp]" not in text else 0)
PY

# Fourteen archives of one second, made in a shuffled order.
rm -rf "$data/Backup" && mkdir -p "$data/Backup"
python3 - "$data/Backup" <<'PY'
import random, sys, zipfile
numbers = list(range(1, 15))
random.shuffle(numbers)
for n in numbers:
    name = "Backup20260105093000" + ("" if n == 1 else "_%d" % n)
    with zipfile.ZipFile("%s/%s.zip" % (sys.argv[1], name), "w") as z:
        z.writestr(name + ".reg", "x")
PY
cli backups >"$work/backups.txt" || fail "backups"
rows=$(cut -f1 "$work/backups.txt" | tr '\n' ' ')
expected_rows="$(for n in $(seq 14 -1 2); do printf 'Backup20260105093000_%s ' "$n"; done)Backup20260105093000 "
[ "$rows" = "$expected_rows" ] || fail "backups listed: $rows"

# Leftovers of killed backups and a killed restore.
head -c 3000 /dev/urandom >"$data/Backup/Backup20260105093100.reg"
printf 'PK\003\004cut' >"$data/Backup/Backup20260105093100.zip"
: >"$data/Backup/Backup20260105093101_2.zip"
mkdir -p "$data/Backup/Backup20260105093000" && echo x >"$data/Backup/Backup20260105093000/0.reg"
echo x >"$data/Backup/Backup20260105093000/list.txt"
mkdir -p "$data/Backup/Mine" && echo mine >"$data/Backup/Mine/notes.txt"
# The journals of the runs that were cut off name what they made.
printf 'Veltrane journal 1\r\nfile Backup20260105093100.reg\r\nfile Backup20260105093100.zip\r\n' >"$data/Backup/Veltrane-21-1.journal"
printf 'Veltrane journal 1\r\nfile Backup20260105093101_2.zip\r\n' >"$data/Backup/Veltrane-22-1.journal"
printf 'Veltrane journal 1\r\nfolder Backup20260105093000\r\n' >"$data/Backup/Veltrane-23-1.journal"
"$run" "$app/veltrane-cli.exe" backups >"$work/backups2.txt" 2>"$work/backups2.err"
told=$(tr -d '\r' <"$work/backups2.err")
echo "told: $told"
case $told in 'A backup or restore that was interrupted had left 4 unfinished files or folders in '*'; they were removed. Your backups are not affected.') ;;
*) fail "leftovers message: $told" ;; esac
for gone in Backup20260105093100.reg Backup20260105093100.zip Backup20260105093101_2.zip Backup20260105093000; do
    [ -e "$data/Backup/$gone" ] && fail "leftover $gone stayed"
done
[ -f "$data/Backup/Mine/notes.txt" ] || fail "the user's own folder was removed"
[ "$(ls "$data/Backup" | grep -c '\.zip$')" = 14 ] || fail "archives were touched: $(ls "$data/Backup")"
"$run" "$app/veltrane-cli.exe" backups >/dev/null 2>"$work/backups3.err"
[ -z "$(tr -d '\r' <"$work/backups3.err")" ] || fail "told again: $(cat "$work/backups3.err")"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
