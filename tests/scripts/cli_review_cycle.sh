#!/usr/bin/env bash
# The review cycle through veltrane-cli in a throwaway prefix: scan and
# scan --json give each finding its reason and action; ignore add writes the
# ignore list's own format and the next scan no longer reports the entry;
# fix --only repairs just the named lists and backs up just their keys;
# restore gives the keys back byte for byte; ignore remove brings the finding
# back. Each command's errors: bad list names, entries the file cannot hold,
# entries that do not exist, bad arguments.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" cli-review-cycle
source "$here/prerequisites.bash"
require_file "$app/veltrane-cli.exe"
require_program unzip

cli_all() { "$run" "$app/veltrane-cli.exe" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }
expect_exit() {  # code, what, command...
    local want=$1 what=$2 out rc
    shift 2
    out=$(cli_all "$@")
    rc=$?
    [ "$rc" = "$want" ] || fail "$what: exit $rc, expected $want ($out)"
    echo "$what: exit $rc: $(printf '%s' "$out" | head -n 1)" >&2
    printf '%s' "$out"
}
help_key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help'

quiet_baseline
plant_stale
cli scan --json >"$work/scan.json" || fail "scan --json"
[ "$(planted_in "$work/scan.json" | sort)" = "$expected_planted" ] || fail "scan found: $(planted_in "$work/scan.json")"
python3 - "$work/scan.json" <<'PY' || fail "reasons in scan --json"
import json, sys
expected = {
    "helpFileResults": ("The help file does not exist", "Deletes the value"),
    "historyResults": ("The recently opened file no longer exists", "Deletes the value"),
    "uninstallResults": ("The uninstall program does not exist", "Deletes the key"),
    "soundResults": ("The sound of the event names a file that does not exist", "Deletes the value"),
}
for f in json.load(open(sys.argv[1], encoding="utf-8"))["findings"]:
    assert f["reason"] and not f["reason"].startswith("REGISTRY_ERROR"), f
    assert f["action"] in ("Deletes the key", "Deletes the value"), f
    if "nowhere" in f["valueData"] and f["list"] in expected:
        assert (f["reason"], f["action"]) == expected[f["list"]], f
        print("%-16s %s / %s" % (f["list"], f["reason"], f["action"]))
PY
cli scan >"$work/scan.txt" || fail "scan"
grep -qF "REGISTRY_ERROR_25  The help file does not exist:  $help_key  [ghost.hlp]  -> C:\\nowhere" "$work/scan.txt" ||
    fail "scan does not print the reason beside the finding: $(grep ghost "$work/scan.txt")"

# ignore: errors first, nothing written by any of them.
expect_exit 1 "short root name" ignore add 'HKLM\SOFTWARE\Microsoft\Windows\Help' ghost.hlp >/dev/null
expect_exit 1 "bar in the value name" ignore add "$help_key" 'a|b' | grep -q '"|"' || fail "no reason given for |"
expect_exit 1 "bar in the data" ignore add "$help_key" ghost.hlp 'C:\a|b' >/dev/null
expect_exit 2 "ignore add without a key" ignore add >/dev/null
expect_exit 1 "remove a missing entry" ignore remove 1 | grep -q 'no entry 1' || fail "remove 1 said no reason"
expect_exit 2 "remove a non-number" ignore remove first >/dev/null
expect_exit 2 "unknown ignore action" ignore forget >/dev/null
[ -e "$data/IgnoreList.dat" ] && fail "a refused entry wrote the ignore list"

cli ignore add "$help_key" ghost.hlp 'C:\nowhere' || fail "ignore add"
expected_entry="1;$help_key|ghost.hlp|C:\\nowhere"
entries=$(python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
text = data[2:].decode("utf-16-le")
assert data[:2] == b"\xff\xfe" and text.endswith("\n") and "\r" not in text, data
print(text, end="")' "$data/IgnoreList.dat")
[ "$entries" = "$expected_entry" ] || fail "IgnoreList.dat holds '$entries'"
cli ignore add "$help_key" ghost.hlp 'C:\nowhere' | grep -q '^Already ignored' || fail "a second add was not recognised"
[ "$(cli ignore list)" = "1	$help_key	ghost.hlp	C:\\nowhere" ] || fail "ignore list: $(cli ignore list)"
cli scan --json >"$work/scan-ignored.json"
[ "$(planted_in "$work/scan-ignored.json" | sort)" = "$(grep -v '^helpFileResults' <<<"$expected_planted")" ] ||
    fail "the ignored finding is still reported: $(planted_in "$work/scan-ignored.json")"

# fix --only: bad list names change nothing.
expect_exit 2 "unknown list" fix --quiet --only soundResults,fontresults | grep -q "'fontresults' is not a result list" ||
    fail "no clear error for a bad list name"
expect_exit 2 "empty list name" fix --quiet --only '' >/dev/null
expect_exit 2 "--only without lists" fix --only >/dev/null
[ "$(archives)" = 0 ] || fail "a refused fix made an archive"

snapshot_keys "$work/scan.json" "$work/before"
cli fix --quiet --only soundResults,historyResults >"$work/fix.txt" || fail "fix --only"
cat "$work/fix.txt"
# Of every finding (Wine may have made volatile empty keys since the scan
# above), exactly the two of the named lists are chosen.
grep -q '^Selected for repair: 2 of ' "$work/fix.txt" || fail "fix --only did not choose the two of its lists"
grep -qx 'Total Errors Fixed: 2' "$work/fix.txt" || fail "fix --only did not fix exactly two"
cli scan --json >"$work/scan-fixed.json"
[ "$(planted_in "$work/scan-fixed.json" | sort)" = "$(grep -v '^helpFileResults\|^soundResults\|^historyResults' <<<"$expected_planted")" ] ||
    fail "after fix --only: $(planted_in "$work/scan-fixed.json")"
"$run" reg query "$help_key" /v ghost.hlp >/dev/null 2>&1 || fail "the ignored value was deleted"
grep -q '^Cleaned2=1' <(tr -d '\r' <"$data/Veltrane.ini") || fail "history: $(cat "$data/Veltrane.ini")"
grep -q '^Cleaned3=1' <(tr -d '\r' <"$data/Veltrane.ini") || fail "history: $(cat "$data/Veltrane.ini")"
[ "$(archives)" = 1 ] || fail "expected one archive, found $(archives)"
zip=$(ls "$data/Backup"/*.zip)
keys=$(python3 - "$zip" <<'PY'
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
text = z.read([n for n in z.namelist() if n.endswith(".reg")][0]).decode("utf-16")
print("\n".join(sorted(l for l in text.splitlines() if l.startswith("["))))
PY
)
[ "$keys" = $'[HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\GhostApp\\Ding\\.Current]\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\vtx]' ] ||
    fail "the archive holds other keys than the ticked findings': $keys"
cli restore "$(basename "$zip" .zip)" | grep -qx 'Restore OK!' || fail "restore"
snapshot_keys "$work/scan.json" "$work/after"
same_snapshots "$work/before" "$work/after" || fail "restored keys differ from before the repair"

cli ignore remove 1 | grep -qF "Removed: $expected_entry" || fail "ignore remove"
[ -z "$(cli ignore list)" ] || fail "entry still listed"
cli scan --json >"$work/scan-back.json"
[ "$(planted_in "$work/scan-back.json" | sort)" = "$expected_planted" ] || fail "after ignore remove: $(planted_in "$work/scan-back.json")"
ls "$app" | grep -q 'IgnoreList\.dat\..*tmp' && fail "temporary file left"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
