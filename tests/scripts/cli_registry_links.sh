#!/usr/bin/env bash
# Registry links, volatile keys and keys that change during a scan, through
# veltrane-cli in a throwaway prefix kept up by its own Wine server (volatile
# keys live only there):
# - a scan while another process adds and removes keys under HKCR\CLSID finds
#   nothing in a quiet registry;
# - an uninstall entry that is a link to a vendor's key, a link inside a stale
#   entry, a link from the user hive to the machine's classes and a loop of
#   links are not followed: the scan ends, reports only the stale entry and an
#   empty per-user class key (seen through the user's hive and its classes
#   hive, as Windows links them) once, and the fix deletes the link, never a
#   target; the restore makes the link again (the backup recorded it), and
#   makes a plain key that only holds a REG_LINK value named
#   SymbolicLinkValue a plain key again, with every value;
# - a volatile empty key is not reported; where the system cannot tell it is
#   volatile (Wine, without the tests' probe), the restore after deleting it
#   names it as gone by design and does not fail.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" cli-registry-links
source "$here/prerequisites.bash"
require_file "$build/bin/veltrane-cli-hooks.exe" "$build/bin/reg_plant.exe"
cp "$build/bin/veltrane-cli-hooks.exe" "$app/veltrane-cli.exe"
cp "$build/bin/reg_plant.exe" "$work/"
plant() { "$run" "$work/reg_plant.exe" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }
sid=S-1-5-21-0-0-0-1000
user="\\REGISTRY\\USER\\$sid"
uninstall='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
export VELTRANE_TEST_VOLATILE_PROBE=1
# key_present KEY: reg query, asked once more, since under load a Wine
# program has been seen to end having done nothing; says when the second look
# was needed.
key_present() {
    "$run" reg query "$1" >/dev/null 2>&1 && return
    sleep 1
    "$run" reg query "$1" >/dev/null 2>&1 || return
    echo "($1 seen only at the second look)"
}
keys_of() { python3 -c '
import json, sys
for f in json.load(open(sys.argv[1], encoding="utf-8"))["findings"]:
    print(f["list"] + "|" + f["keyPath"] + "|" + f["valueName"])' "$1" | sort; }

"$run" reg add 'HKCU\Software\VeltraneStart' /f >/dev/null 2>&1 || fail "starting the prefix"
# The prefix's own server stays up until the script ends.
hold_wine_server "$VELTRANE_WINEPREFIX"
"$run" reg delete 'HKCU\Software\VeltraneStart' /f >/dev/null 2>&1
quiet_baseline

# Churn under HKCR\CLSID: every index of the class list moves while it is read.
for round in 1 2 3; do
    plant churn 'HKLM\Software\Classes\CLSID' 40 >"$work/churn.txt" &
    churn=$!
    sleep 1
    cli scan --json >"$work/churn-scan.json" || fail "scan during churn"
    wait "$churn"
    total=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$work/churn-scan.json")
    echo "churn round $round: $(cat "$work/churn.txt"), $total findings"
    [ "$total" = 0 ] || fail "churn round $round: $(keys_of "$work/churn-scan.json")"
done

# The links and the volatile key.
cat >"$work/links.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\SOFTWARE\VeltraneVendor]
"DisplayName"="Vendor"
"UninstallString"="C:\\nowhere\\vendor.exe"
[HKEY_LOCAL_MACHINE\SOFTWARE\VeltraneVendor\Settings]
"Mode"="1"
[HKEY_LOCAL_MACHINE\SOFTWARE\VeltraneVendor\Empty]

[HKEY_LOCAL_MACHINE\SOFTWARE\VeltraneVendor2]
"v"="kept"

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostLinked]
"DisplayName"="Ghost with a link"
"UninstallString"="C:\\nowhere\\ghost.exe"

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostPlain]
"DisplayName"="Ghost with a link value"
"UninstallString"="C:\\nowhere\\ghostplain.exe"
[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostPlain\Data]
"SymbolicLinkValue"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,54,00,52,00,59,00,5c,00,4d,00,41,00,43,00,48,00,49,00,4e,00,45,00,5c,00,53,00,4f,00,46,00,54,00,57,00,41,00,52,00,45,00,5c,00,56,00,65,00,6c,00,74,00,72,00,61,00,6e,00,65,00,56,00,65,00,6e,00,64,00,6f,00,72,00,32,00
"Other"="plain"

[HKEY_CURRENT_USER\Software\VeltraneLoop]
"v"="1"

[HKEY_USERS\S-1-5-21-0-0-0-1000_Classes\VeltraneEmptyClass]
REG
"$run" regedit /s "$(win_path "$work/links.reg")" >/dev/null 2>&1 || fail "planting keys"
plant link "$uninstall\\VendorLink" '\REGISTRY\MACHINE\SOFTWARE\VeltraneVendor' || fail "link to a vendor"
plant link "$uninstall\\GhostLinked\\Data" '\REGISTRY\MACHINE\SOFTWARE\VeltraneVendor2' || fail "link in an entry"
plant link 'HKCU\Software\VeltraneToClasses' '\REGISTRY\MACHINE\SOFTWARE\Classes' || fail "link across hives"
plant link 'HKCU\Software\VeltraneLoop\back' "$user\\Software\\VeltraneLoop" || fail "loop"
# The user's classes as Windows keeps them: a hive of their own, linked from Software\Classes.
"$run" reg delete 'HKCU\Software\Classes' /f >/dev/null 2>&1
plant link 'HKCU\Software\Classes' "$user""_Classes" || fail "classes link"
"$run" reg query 'HKCU\Software\Classes\VeltraneEmptyClass' >/dev/null 2>&1 || fail "the classes link does not lead to the hive"
plant volatile 'HKCU\Software\VeltraneVolatile\Empty' || fail "volatile key"
# Its volatile parent holds a value: not an empty tree, whichever way it is read.
"$run" reg add 'HKCU\Software\VeltraneVolatile' /v keep /d 1 /f >/dev/null 2>&1 || fail "volatile parent's value"
# export_classes FILE: the machine's classes as Wine's regedit writes them. Under
# load its export has once written nothing at all: a second try, said aloud.
export_classes() {
    local try
    for try in 1 2; do
        "$run" regedit /e "$(win_path "$1")" 'HKEY_LOCAL_MACHINE\SOFTWARE\Classes' >/dev/null 2>&1
        [ -s "$1" ] && return 0
        echo "regedit /e wrote no $(basename "$1") (try $try)"
    done
    return 1
}
export_classes "$work/classes-before.reg" || fail "exporting the machine's classes"
cli export 'HKEY_LOCAL_MACHINE\SOFTWARE\VeltraneVendor' "$(win_path "$work/vendor-before.reg")" || fail "export vendor"

timeout 300 "$run" "$app/veltrane-cli.exe" scan --json >"$work/scan.json" 2>/dev/null || fail "scan with links (exit $?)"
found=$(keys_of "$work/scan.json")
expected=$(printf '%s\n' \
    'emptyUserKeyResults|HKEY_USERS\'"$sid"'_Classes\VeltraneEmptyClass|' \
    'uninstallResults|HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostLinked|UninstallString' \
    'uninstallResults|HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostPlain|UninstallString' | sort)
[ "$found" = "$expected" ] || fail "scan found:
$found"
echo "scan with links: $(echo "$found" | wc -l) findings"

cli fix --quiet >"$work/fix.txt" || fail "fix (exit $?)"
cat "$work/fix.txt"
grep -qx 'Total Errors Fixed: 3' "$work/fix.txt" || fail "fix did not fix the three findings"
"$run" reg query "$uninstall\\GhostPlain" >/dev/null 2>&1 && fail "the stale entry with a link value stayed"
plant islink "$uninstall\\VendorLink" || fail "the link to the vendor is gone"
cli export 'HKEY_LOCAL_MACHINE\SOFTWARE\VeltraneVendor' "$(win_path "$work/vendor-after.reg")"
cmp -s "$work/vendor-before.reg" "$work/vendor-after.reg" || fail "the vendor's key changed"
"$run" reg query "$uninstall\\GhostLinked" >/dev/null 2>&1 && fail "the stale entry stayed"
"$run" reg query 'HKLM\SOFTWARE\VeltraneVendor2' /v v 2>/dev/null | grep -q kept || fail "the link's target was deleted"
export_classes "$work/classes-after.reg" || fail "exporting the machine's classes after the fix"
cmp -s "$work/classes-before.reg" "$work/classes-after.reg" || fail "the machine's classes changed"
plant islink 'HKCU\Software\VeltraneLoop\back' || fail "the loop's link is gone"
key_present 'HKCU\Software\VeltraneVolatile\Empty' || fail "the volatile key was deleted"

name=$(cli backups | cut -f1 | head -n 1)
cli restore "$name" >"$work/restore.txt" || fail "restore: $(cat "$work/restore.txt")"
plant islink "$uninstall\\GhostLinked\\Data" || fail "the restore did not make the link again"
"$run" reg query "$uninstall\\GhostLinked\\Data" /v v 2>/dev/null | grep -q kept || fail "the restored link leads elsewhere"
# A plain key again: read as itself, not through the value's target, with every value.
# (Wine's reg names no REG_LINK type: it shows the value's type as "(null)".)
"$run" reg query "$uninstall\\GhostPlain\\Data" >"$work/plain.txt" 2>&1
grep -q 'Other.*REG_SZ.*plain' "$work/plain.txt" && grep -q '^ *SymbolicLinkValue ' "$work/plain.txt" ||
    fail "the plain key with a link value came back as: $(cat "$work/plain.txt")"
key_present "HKU\\${sid}_Classes\\VeltraneEmptyClass" || fail "the class key was not restored"

# Without the probe Wine cannot tell a volatile key: the empty one is deleted,
# and the restore cannot make it below its volatile parent.
rm -rf "$data/Backup"
"$run" reg add "$uninstall\\GhostLinked" /v UninstallString /d 'C:\windows\regedit.exe' /f >/dev/null 2>&1
"$run" reg add "HKU\\${sid}_Classes\\VeltraneEmptyClass" /v v /d 1 /f >/dev/null 2>&1
(unset VELTRANE_TEST_VOLATILE_PROBE && cli fix --quiet >"$work/fix-volatile.txt")
"$run" reg query 'HKCU\Software\VeltraneVolatile\Empty' >/dev/null 2>&1 &&
    fail "without the probe the volatile key was not deleted: $(cat "$work/fix-volatile.txt")"
name=$(cli backups | cut -f1 | head -n 1)
cli restore "$name" >"$work/restore-volatile.txt"
rc=$?
cat "$work/restore-volatile.txt"
[ "$rc" = 0 ] || fail "the restore of a volatile key's child exited $rc"
grep -qx 'Restore OK!' "$work/restore-volatile.txt" || fail "the restore was called failed"
grep -q "^  HKEY_USERS\\\\$sid\\\\Software\\\\VeltraneVolatile\\\\Empty\$" "$work/restore-volatile.txt" ||
    fail "the restore did not name the volatile key"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
