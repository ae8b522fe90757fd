#!/usr/bin/env bash
# veltrane-cli with and without administrator rights, in a throwaway prefix.
# Wine runs everything elevated, so the test build's hook says "not elevated":
# scan and fix then warn on standard error before starting and scan --json
# carries "elevated": false. A start key that refuses the scan's access (a
# security descriptor that grants no reading, which Wine enforces) is listed in "skipped"
# and counted at the end of the readable report, and is checked again once
# it opens. The lock is a security descriptor that only the running Wine
# server holds, so the test keeps its prefix's server up from the lock to the
# end (a server that ended in between would forget the lock).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/prerequisites.bash"
build=$(cd "$1" && pwd)
bin=$build/bin
require_file "$bin/veltrane-cli.exe" "$bin/veltrane-cli-hooks.exe" "$bin/key_lock.exe"
run=$build/wine-run.sh
work=$build/cli-elevation
rm -rf "$work" && mkdir -p "$work/app"
# Own copies: fix writes its Backup folder beside the program.
cp "$bin/veltrane-cli.exe" "$bin/veltrane-cli-hooks.exe" "$bin/key_lock.exe" "$work/app/"
bin=$work/app
export VELTRANE_WINEPREFIX=$work/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
warning='Not running as administrator: machine-wide entries are repaired only with administrator rights.'
key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Html Help'

field() {  # field FILE EXPRESSION: a Python expression over the document d (and the locked key's path)
    KEY=$key python3 -c 'import json, os, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
key = os.environ["KEY"]
print(eval(sys.argv[2]))' "$1" "$2"
}

"$run" "$bin/veltrane-cli.exe" scan --json >"$work/elevated.json" 2>"$work/elevated.err" || fail "elevated scan"
grep -qF "$warning" "$work/elevated.err" && fail "the elevated scan warned"
[ "$(field "$work/elevated.json" 'd["elevated"], d["skipped"]')" = "(True, [])" ] ||
    fail "elevated scan: $(field "$work/elevated.json" 'd["elevated"], d["skipped"]')"

hold_wine_server "$VELTRANE_WINEPREFIX"
"$run" reg add "$key" /v ghost.chm /d 'C:\nowhere' /f >/dev/null 2>&1 || fail "planting"
"$run" "$bin/key_lock.exe" hide "$key" || fail "locking"

VELTRANE_TEST_NOT_ELEVATED=1 "$run" "$bin/veltrane-cli-hooks.exe" scan --json >"$work/user.json" 2>"$work/user.err" ||
    fail "scan without rights"
[ "$(tr -d '\r' <"$work/user.err" | grep -cxF "$warning")" = 1 ] || fail "scan warned: $(cat "$work/user.err")"
result=$(field "$work/user.json" 'd["elevated"], d["skipped"] == [key], [f["valueName"] for f in d["findings"] if f["list"] == "helpFileResults"]')
[ "$result" = "(False, True, [])" ] || fail "scan without rights: $result"

VELTRANE_TEST_NOT_ELEVATED=1 "$run" "$bin/veltrane-cli-hooks.exe" scan >"$work/user.txt" 2>"$work/user-text.err"
[ "$(tail -n 1 "$work/user.txt" | tr -d '\r')" = "Keys not checked (access denied): 1" ] ||
    fail "report ends: $(tail -n 1 "$work/user.txt")"
VELTRANE_TEST_NOT_ELEVATED=1 "$run" "$bin/veltrane-cli-hooks.exe" fix --quiet >"$work/fix.txt" 2>"$work/fix.err"
grep -qF "$warning" "$work/fix.err" || fail "fix did not warn"
grep -qxF "Keys not checked (access denied): 1" <(tr -d '\r' <"$work/fix.txt") || fail "fix did not count: $(cat "$work/fix.txt")"
# The policy that keeps the repair for administrators: refused without
# rights, before any backup; with rights it runs.
policy='HKLM\Software\Policies\Veltrane'
"$run" reg add "$policy" /v RepairNeedsAdministrator /t REG_DWORD /d 1 /f >/dev/null 2>&1 || fail "setting the policy"
rm -rf "$bin/Backup"
VELTRANE_TEST_NOT_ELEVATED=1 "$run" "$bin/veltrane-cli-hooks.exe" fix --quiet >"$work/refused.txt" 2>"$work/refused.err"
rc=$?
[ "$rc" = 1 ] || fail "fix without rights under the policy: exit code $rc"
grep -qF "allows the repair only with administrator rights" "$work/refused.err" || fail "refusal: $(cat "$work/refused.err")"
[ -e "$bin/Backup" ] && fail "the refused fix made a backup"
"$run" "$bin/veltrane-cli-hooks.exe" fix --quiet >/dev/null 2>"$work/admin.err" || fail "fix with rights under the policy"
grep -qF "allows the repair only" "$work/admin.err" && fail "the policy refused an administrator"
"$run" reg delete "$policy" /f >/dev/null 2>&1

"$run" "$bin/key_lock.exe" unlock "$key" || fail "unlocking"
"$run" reg query "$key" /v ghost.chm >/dev/null 2>&1 || fail "fix deleted from a key it could not open"
"$run" "$bin/veltrane-cli.exe" scan --json >"$work/open.json" 2>/dev/null
result=$(field "$work/open.json" 'd["skipped"], [f["valueName"] for f in d["findings"] if f["list"] == "helpFileResults"]')
[ "$result" = "([], ['ghost.chm'])" ] || fail "after unlocking: $result"

release_wine_server
[ "$failures" = 0 ] && rm -rf "$work"
exit $((failures > 0))
