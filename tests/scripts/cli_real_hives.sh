#!/usr/bin/env bash
# The real Windows 10 user hives (tests/data/real-hives) imported through
# veltrane-cli import into a fresh prefix's current user and scanned as a
# whole. Keys that Windows gives security of their own get it as Windows
# gives it (planted; the security lives only in the running Wine server, which
# this test keeps up). Every list's count is printed; no key or value is
# listed twice; no empty key on the protected list or with its own security
# is reported. Then fix --only emptyUserKeyResults is repeated until the scan
# finds no empty key (one round must do): each round's deletions are printed,
# and none is on the protected list or has security of its own, or holds such a key.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" cli-real-hives
source "$here/prerequisites.bash"
source_dir=$(cd "$here/../.." && pwd)
tool=$build/bin/key_security.exe
require_file "$app/veltrane-cli.exe" "$tool"
require_program wineserver
require_program gzip
data=$source_dir/tests/data/real-hives
protected_list=$source_dir/checks/StructuralUserKeys.cpp

# One server for the whole test: it holds the planted security, and Wine's
# volatile keys (given a value by the baseline) last as long as it does.
"$run" reg query 'HKCU\Software' >/dev/null 2>&1  # makes the prefix
export WINEPREFIX=$VELTRANE_WINEPREFIX WINEDEBUG=-all
wineserver -w
# Detached from this script's output, which ctest reads until every writer is gone.
wineserver -p </dev/null >/dev/null 2>&1
# Ended while its prefix is still there: wineserver -k finds the server through it.
stop_server() { [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null; }
trap stop_server EXIT
quiet_baseline

for hive in ntuser usrclass; do
    gzip -dc "$data/$hive.reg.gz" >"$work/$hive.reg"
    (cd "$work" && "$run" "$app/veltrane-cli.exe" import "$hive.reg" >"$work/import-$hive.txt" 2>&1) ||
        fail "import $hive: $(cat "$work/import-$hive.txt")"
done

# Empty keys of the hives that Windows gives an access entry or a label of their own.
planted=(
    'app-entry HKCU\SOFTWARE\Microsoft\Internet Explorer\Zoom'
    'app-entry HKCU\SOFTWARE\Microsoft\TabletTip\1.7'
    'low-label HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\LowRegistry'
    'low-label HKCU\SOFTWARE\AppDataLow'
    'read-only-policy HKCU\System\CurrentControlSet\Policies'
)
: >"$work/planted.txt"
for entry in "${planted[@]}"; do
    "$run" "$tool" "${entry%% *}" "${entry#* }" || fail "planting $entry"
    echo "${entry#* }" >>"$work/planted.txt"
done

# check.py SCAN [FIXED]: per-list counts of the scan; with FIXED (the output of
# a fix), the keys it deleted. Fails on a duplicate row, on an empty key on the
# protected list or planted, and on a deletion of, or above, such a key.
cat >"$work/check.py" <<'PY'
import collections, json, re, sys
source = open(sys.argv[1], encoding="utf-8").read()
# The protected list, read from its data file: {L"path", L"reason" ..., true} (key only).
entries = re.findall(r'\{L"((?:[^"\\]|\\.)*)",\s*L"(?:[^{}])*?(?:,\s*(true))?\}', source)
patterns = [(p.replace("\\\\", "\\").upper().split("\\"), bool(k)) for p, k in entries]
assert len(patterns) >= 10, patterns
planted = [l.strip().upper().replace("HKCU\\", "", 1) for l in open(sys.argv[2]) if l.strip()]

def in_hive(key):  # the path below the current user's hive, or None
    parts = key.split("\\")
    if parts[0] == "HKEY_CURRENT_USER":
        return "\\".join(parts[1:]).upper()
    if parts[0] == "HKEY_USERS" and len(parts) > 2:
        return "\\".join(parts[2:]).upper()
    return None

def protected(path):
    names = path.split("\\")
    for pattern, key_only in patterns:
        if len(names) < len(pattern) or (key_only and len(names) != len(pattern)):
            continue
        if all(p == "*" or p == n for p, n in zip(pattern, names)):
            return True
    return False

def holds_kept(path):  # the key is protected or planted, or holds a planted key
    return protected(path) or any(p == path or p.startswith(path + "\\") for p in planted)

failures = []
doc = json.load(open(sys.argv[3], encoding="utf-8"))
counts, seen = {}, {}
for f in doc["findings"]:
    counts[f["list"]] = counts.get(f["list"], 0) + 1
    path = in_hive(f["keyPath"])
    key = (f["kind"], path if path is not None else f["keyPath"].upper(), f["valueName"].upper() if f["kind"] == 1 else "")
    if key in seen:
        failures.append("listed twice: %s %s (%s, %s)" % (f["keyPath"], f["valueName"], seen[key], f["list"]))
    seen[key] = f["list"]
    if f["list"] == "emptyUserKeyResults" and path is not None and holds_kept(path):
        failures.append("empty key kept by design reported: " + f["keyPath"])
print("counts " + " ".join("%s=%d" % (k, v) for k, v in sorted(counts.items())) + " total=%d" % doc["total"])
if len(sys.argv) > 4:
    deleted = [l.split(": ", 1)[1] for l in open(sys.argv[4], encoding="utf-8", errors="replace").read().splitlines()
               if l.startswith(("Fixed Success: ", "Removed, left empty by the repair: "))]
    refused = [l for l in open(sys.argv[4], encoding="utf-8", errors="replace").read().splitlines()
               if l.startswith("Fixed Unsuccess: ")]
    for key in deleted:
        path = in_hive(key)
        if path is None or holds_kept(path):
            failures.append("deleted: " + key)
    print("deleted %d refused %d" % (len(deleted), len(refused)))
    areas = collections.Counter("\\".join((in_hive(k) or k).split("\\")[:3]) for k in deleted)
    print("by area: " + ", ".join("%s %d" % area for area in areas.most_common(6)))
    with open(sys.argv[5], "w", encoding="utf-8") as out:
        out.write("\n".join(deleted + refused) + "\n")
for line in failures[:20]:
    print("FAIL: " + line)
sys.exit(1 if failures else 0)
PY
check() { python3 "$work/check.py" "$protected_list" "$work/planted.txt" "$@"; }

cli scan --json >"$work/scan-0.json" || fail "scan"
echo "scan of the imported hives: $(check "$work/scan-0.json" | tr '\n' ' ')"
check "$work/scan-0.json" >/dev/null || fail "scan of the imported hives"
# Explorer's empty open-with lists that the extension check reports are not
# empty keys as well (those it does not look at are).
python3 - "$work/scan-0.json" <<'PY' || fail "open-with lists"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
def key(f):
    return "\\".join(f["keyPath"].split("\\")[2 if f["keyPath"].startswith("HKEY_USERS") else 1:]).upper()
lists = {}
for f in d["findings"]:
    if f["keyPath"].upper().endswith("\\OPENWITHLIST"):
        lists.setdefault(f["list"], set()).add(key(f))
both = lists.get("fileExtResults", set()) & lists.get("emptyUserKeyResults", set())
assert lists.get("fileExtResults") and not both, (len(lists.get("fileExtResults", ())), sorted(both)[:5])
print("empty open-with lists: %s, none in two lists" % {k: len(v) for k, v in sorted(lists.items())})
PY

round=0
# Empty keys of the hives: Wine makes some of its own keys again in every
# process (DllOverrides below Wow6432Node), which no repair can keep deleted.
count_empty() {
    python3 -c 'import json, re, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
print(sum(f["list"] == "emptyUserKeyResults" and not re.search(r"\\Software\\(Wow6432Node\\)?Wine(\\|$)", f["keyPath"], re.I)
          for f in d["findings"]))' "$1"
}
while [ "$(count_empty "$work/scan-$round.json")" != 0 ]; do
    round=$((round + 1))
    [ "$round" -le 12 ] || { fail "the empty keys never ended"; break; }
    cli fix --quiet --only emptyUserKeyResults >"$work/fix-$round.txt"
    cli scan --json >"$work/scan-$round.json" || fail "scan after round $round"
    echo "round $round: $(check "$work/scan-$round.json" "$work/fix-$round.txt" "$work/deleted-$round.txt" | tr '\n' ' ')"
    check "$work/scan-$round.json" "$work/fix-$round.txt" "$work/deleted-$round.txt" >/dev/null || fail "round $round"
done
echo "empty keys gone after $round rounds"
# An empty tree is one finding at its top: one repair leaves no empty parent.
[ "$round" -le 1 ] || fail "the empty keys needed $round rounds"

# What Windows keeps is all there: the planted keys, the markers, the events, the policies folder.
while IFS= read -r key; do
    "$run" reg query "$key" >/dev/null 2>&1 || fail "gone: $key"
done <"$work/planted.txt"
for key in 'HKCU\SOFTWARE\Microsoft\Active Setup\Installed Components\{2C7339CF-2B09-4501-B3F3-F3508C9228ED}' \
    'HKCU\AppEvents\Schemes\Apps\.Default\SystemAsterisk'; do
    "$run" reg query "$key" >/dev/null 2>&1 || fail "gone: $key"
done

stop_server
[ "$failures" = 0 ] && rm -rf "$work"
exit $((failures > 0))
