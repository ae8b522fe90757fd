#!/usr/bin/env bash
# The benchmark corpus generator at a tiny size, without Wine: the export file
# is UTF-16 LE with a byte-order mark and the 5.00 header, and every planted
# finding names a key that the file writes (or, for a value finding, a value).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$root/tools/make-corpus.py" --build "$1" --prefix "$out/prefix" --out "$out" --size 0.02 --no-import >/dev/null
python3 - "$out" <<'PY'
import collections, json, re, sys
d = sys.argv[1]
raw = open(d + "/corpus.reg", "rb").read()
assert raw[:2] == b"\xff\xfe", "no byte-order mark"
text = raw[2:].decode("utf-16-le")
assert text.startswith("Windows Registry Editor Version 5.00\r\n\r\n")
keys, values, key = {}, collections.defaultdict(set), None
for line in text.split("\r\n"):
    if line.startswith("["):
        key = line[1:-1].lower().replace("hkey_local_machine\\software\\classes", "hkey_classes_root", 1)
        keys[key] = True
    elif line and key:
        m = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=', line)
        assert m, line
        values[key].add("" if m.group(1) == "@" else m.group(2).replace('\\"', '"').replace("\\\\", "\\").lower())
m = json.load(open(d + "/manifest.json"))
assert m["findings"], "nothing planted"
lists = collections.Counter(f["list"] for f in m["findings"])
for name in ("comResults", "classResults", "fileExtResults", "historyResults", "emptyUserKeyResults"):
    assert lists[name] > 0, name
for f in m["findings"]:
    path = f["keyPath"].lower()
    if path.startswith("hkey_users\\" + m["userSid"].lower()):
        path = "hkey_current_user" + path[len("hkey_users\\" + m["userSid"]):]
    assert path in keys or any(k.startswith(path + "\\") for k in keys), f
    if f["kind"] == 1:
        assert f["valueName"].lower() in values[path], f
print("corpus: %d keys, %d planted findings in %d lists" % (len(keys), len(m["findings"]), len(lists)))
PY
