#!/usr/bin/env bash
# Through the window, in a throwaway prefix: the start removes what a killed
# backup left and says so once; a finding healed while the review
# page is open is left alone by "Fix Selected Errors" (after its question,
# answered Yes) and the fix-completed page says so; after "Scan Again" the
# review page lists the second scan's findings, not the first's.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-repair-guard
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup repair-guard-
require_file "$app/Veltrane.exe" "$driver"
require_imagemagick_import
help_key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help'
# The review list's locations, sorted, and those of a scan --json file.
row_locations() { drive check-rows 1210 | cut -f3 | sort; }
scan_locations() {
    python3 -c '
import json, sys
for f in json.load(open(sys.argv[1], encoding="utf-8"))["findings"]:
    print(f["keyPath"] + (" [%s]" % (f["valueName"] or "(default)") if f["kind"] == 1 else ""))' "$1" | sort
}
import_reg() {
    printf 'REGEDIT4\r\n\r\n%s\r\n' "$2" >"$work/$1.reg"
    "$run" regedit /s "$(win_path "$work/$1.reg")" >/dev/null 2>&1 || fail "importing $1"
}

start_app
stop_app
quiet_baseline
plant_stale
cli scan --json >"$work/scan1.json" || fail "console scan"
total=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$work/scan1.json")
echo "first scan: $total findings"

# A backup killed at its export left the export file, which its journal
# names: the start removes it and says so once.
mkdir -p "$data/Backup" && head -c 3000 /dev/urandom >"$data/Backup/Backup20260105093100.reg"
printf 'Veltrane journal 1\r\nfile Backup20260105093100.reg\r\n' >"$data/Backup/Veltrane-12-1.journal"
start_app
expect_box 1 "A backup or restore that was interrupted had left 1 unfinished file or folder in $data_win\Backup\; it was removed. Your backups are not affected."
[ -e "$data/Backup/Backup20260105093100.reg" ] && fail "the leftover export stayed"
drive post-click 1001 >/dev/null
expect_page ScanResult 180000
drive click 1214 >/dev/null
expect_page Review
[ "$(row_locations)" = "$(scan_locations "$work/scan1.json")" ] || fail "first review rows: $(row_locations)"

# Healed while the page is open: the help entry now names a folder holding the file.
mkdir -p "$VELTRANE_WINEPREFIX/drive_c/healed" && echo help >"$VELTRANE_WINEPREFIX/drive_c/healed/ghost.hlp"
import_reg heal '[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help]
"ghost.hlp"="C:\\healed"'
drive post-click 1001 >/dev/null
expect_box 6 "Delete $total registry entries? A backup is made first and the rescue page can undo it."
expect_page FixResult 120000
drive wait-text 1075 $((total - 1)) 120000 >/dev/null || fail "fixed count reads '$(drive text 1075)', expected $((total - 1))"
note=$(drive text 1030 FixResult)
echo "fix-completed note: $note"
case $note in "Repaired $((total - 1)) entries, skipped 1. A backup was made first (Backup"*'): "Undo this repair" puts back what was removed.'*'1 entry was skipped: it changed since the scan.'*) ;;
    *) fail "fix-completed note: $note" ;; esac
shoot fix-completed-skipped
"$run" reg query "$help_key" /v ghost.hlp 2>/dev/null | tr -d '\r' | grep -q 'C:\\healed' || fail "the healed entry was deleted"
[ "$(archives)" = 1 ] || fail "expected one archive, found $(archives)"

# New stale entries, then "Scan Again": the review page is the second scan's.
import_reg second '[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help]
"second1.hlp"="C:\\nowhere\\two"
"second2.hlp"="C:\\nowhere\\two"'
cli scan --json >"$work/scan2.json" || fail "second console scan"
drive post-click 1180 >/dev/null
expect_page ScanResult 180000
total2=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$work/scan2.json")
[ "$(drive text 1075)" = "$total2" ] || fail "second results page total $(drive text 1075), expected $total2"
drive click 1214 >/dev/null
expect_page Review
second_rows=$(row_locations)
echo "second review rows:"
echo "$second_rows"
[ "$second_rows" = "$(scan_locations "$work/scan2.json")" ] || fail "the review page does not list the second scan"
printf '%s\n' "$second_rows" | grep -qF "$help_key [second1.hlp]" || fail "a new finding is missing from the review"
[ "$(drive text 1215)" = "$total2 of $total2 selected" ] || fail "review label: $(drive text 1215)"
shoot review-second-scan

stop_app
start_app
drive no-box 2000 >/dev/null || fail "the leftovers were told again"
stop_app
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
