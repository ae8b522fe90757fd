#!/usr/bin/env bash
# One fix repairs findings that lie one inside another, in a throwaway prefix
# through the console: a type library's locale key and its win32 key, a verb
# chain, an open-with value with its OpenWithProgids and FileExts entry, and
# an empty tree three levels deep. fix exits 0, every finding is repaired
# (none "changed since the scan"), the FileExts key the repair left empty
# stays (every new profile has it), and the next scan finds nothing at all.
# The archive gives it all back.
# Then the same findings with the open-with value healed by another program
# between the scan and the repair: its chain is left alone and named, the
# rest is repaired, and fix exits 3.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" cli-fix-one-round
source "$here/prerequisites.bash"
require_file "$app/veltrane-cli.exe" "$build/bin/veltrane-cli-hooks.exe"
cp "$build/bin/veltrane-cli-hooks.exe" "$app/"
hooks() { "$run" "$app/veltrane-cli-hooks.exe" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
total_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$1"; }

quiet_baseline
plant_nested
cli scan --json >"$work/scan.json" || fail "scan"
nested_in "$work/scan.json" | tee "$work/nested.txt"
expected=$(printf '%s\n' \
    "0|$nested_typelib\\win32|" "0|$nested_typelib|" \
    "0|$nested_verbs\\open\\command|" "0|$nested_verbs\\open|" "0|$nested_verbs|" \
    "1|$nested_entry\\OpenWithProgids|vtnest.stale" "0|$nested_entry\\OpenWithProgids|" "0|$nested_entry|" | sort)
missing=$(comm -23 <(echo "$expected") <(sort "$work/nested.txt"))
[ -z "$missing" ] || fail "the scan did not find: $missing"
[ "$(grep -c '\\Software\\VtNestEmpty|' "$work/nested.txt")" = 1 ] ||
    fail "the empty tree is not one finding at its top: $(grep -i VtNestEmpty "$work/nested.txt")"
grep -qi 'VtNestEmpty\\' "$work/nested.txt" && fail "a key inside the empty tree was reported"
total=$(total_of "$work/scan.json")
echo "scan: $total findings"
snapshot_keys "$work/scan.json" "$work/before"

cli fix --quiet >"$work/fix.txt"
rc=$?
cat "$work/fix.txt"
[ "$rc" = 0 ] || fail "fix exited $rc"
found=$(sed -n 's/^Total Errors Found: //p' "$work/fix.txt")
[ "$(grep -c '^Fixed Success: ' "$work/fix.txt")" = "$found" ] || fail "not every one of the $found findings was repaired"
grep -q '^\(Skipped\|Fixed Unsuccess\|Already gone\)' "$work/fix.txt" && fail "fix left findings alone"
grep -qxF "Total Errors Fixed: $found" "$work/fix.txt" || fail "the total fixed is not $found"
grep -qxF "Removed, left empty by the repair: $nested_fileexts" "$work/fix.txt" &&
    fail "the repair removed FileExts, a key every new profile has"
cli scan --json >"$work/scan-after.json"
[ "$(total_of "$work/scan-after.json")" = 0 ] ||
    fail "the next scan found: $(python3 -c 'import json,sys; [print(f["keyPath"], f["valueName"]) for f in json.load(open(sys.argv[1]))["findings"]]' "$work/scan-after.json")"

name=$(cli backups | cut -f1 | head -n 1)
cli restore "$name" | grep -qx 'Restore OK!' || fail "restore"
snapshot_keys "$work/scan.json" "$work/after"
same_snapshots "$work/before" "$work/after" || fail "the restored keys differ from before the repair"
cli scan --json >"$work/scan-restored.json"
[ "$(nested_in "$work/scan-restored.json" | sort)" = "$(sort "$work/nested.txt")" ] || fail "restore did not bring the findings back"

# Healed between the scan and the repair: the open-with value names a class
# that is registered now, so neither it nor the keys above it are broken.
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\vtnest.stale]\r\n@="registered after the scan"\r\n' >"$work/heal.reg"
VELTRANE_TEST_IMPORT_AFTER_SCAN="$(win_path "$work/heal.reg")" hooks fix --quiet >"$work/fix-healed.txt"
rc=$?
cat "$work/fix-healed.txt"
[ "$rc" = 3 ] || fail "fix with a healed finding exited $rc"
for skipped in "$nested_entry" "$nested_entry\\OpenWithProgids" "$nested_entry\\OpenWithProgids | vtnest.stale : "; do
    grep -qxF "Skipped: changed since the scan: $skipped" "$work/fix-healed.txt" || fail "not named as skipped: $skipped"
done
grep -qx '3 entries were skipped: they changed since the scan.' "$work/fix-healed.txt" || fail "no summary of the skipped entries"
found=$(sed -n 's/^Total Errors Found: //p' "$work/fix-healed.txt")
[ "$(grep -c '^Fixed Success: ' "$work/fix-healed.txt")" = $((found - 3)) ] || fail "the rest was not repaired"
"$run" reg query "$nested_entry\\OpenWithProgids" /v vtnest.stale >/dev/null 2>&1 || fail "the healed value is gone"
cli scan --json >"$work/scan-healed.json"
[ "$(total_of "$work/scan-healed.json")" = 0 ] || fail "after the healed fix the scan found $(total_of "$work/scan-healed.json")"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
