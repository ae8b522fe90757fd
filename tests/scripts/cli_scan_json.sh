#!/usr/bin/env bash
# veltrane-cli scan --json over the build's Wine prefix prints one valid JSON
# document whose figures agree with its findings; the plain scan names the
# groups as the window does, in the order of the JSON's group numbers; bad
# arguments fail.
set -euo pipefail
build=$1
run="$build/wine-run.sh"
work=$(mktemp -d "$build/scan-json.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$work/scan.json
# The program runs from a copy: what it writes beside itself stays out of the build.
cp "$build/bin/veltrane-cli.exe" "$work/"
"$run" "$work/veltrane-cli.exe" scan --json > "$out" 2>/dev/null
python3 - "$out" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
lists = ["comResults", "sharedDllResults", "classResults", "serviceResults", "uninstallResults", "appPathResults",
         "fontResults", "helpFileResults", "startMenuResults", "historyResults", "shortcutResults", "soundResults",
         "driverResults", "fileExtResults", "emptyUserKeyResults"]
assert doc["elevated"] is True, doc["elevated"]  # Wine runs everything elevated
assert isinstance(doc["skipped"], list) and all(isinstance(k, str) for k in doc["skipped"]), doc["skipped"]
groups = doc["groups"]
findings = doc["findings"]
assert len(groups) == 3 and sum(groups) == doc["total"] == len(findings), (groups, doc["total"], len(findings))
order = [lists.index(f["list"]) for f in findings]
assert order == sorted(order), "findings out of list order"
for f in findings:
    assert set(f) == {"list", "group", "kind", "subKey", "keyPath", "valueName", "valueData", "checked", "errorCode", "reason", "action"}
    assert f["keyPath"].split("\\")[0] in ("HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS")
for g in range(3):
    assert groups[g] == sum(1 for f in findings if f["group"] == g + 1)
print("scan --json: %d findings, groups %s" % (len(findings), groups))
PY
"$run" "$work/veltrane-cli.exe" scan 2>/dev/null | tr -d '\r' | grep -E '^[A-Z][A-Za-z ]+: [0-9]+$' | grep -v '^Total: ' | sed 's/: [0-9]*$//' \
    >"$work/groups.txt"
printf '%s\n' 'Registry Errors Scan' 'User Related Errors' 'Other Related Errors' | cmp -s - "$work/groups.txt" || {
    echo "plain scan's groups: $(cat "$work/groups.txt")" >&2
    exit 1
}
if "$run" "$work/veltrane-cli.exe" scan --bogus >/dev/null 2>&1; then
    echo "unknown argument accepted" >&2
    exit 1
fi
