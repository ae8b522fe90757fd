#!/usr/bin/env bash
# veltrane-cli scan --csv/--html: the report files hold the very findings of
# the same run's JSON, then the ignore list. The CSV reads back through
# Python's csv module with every hostile text (quotes, commas, markup,
# characters beyond ASCII) intact; the HTML page parses as XML and as HTML
# with the same texts in its cells. A file that cannot be written fails the
# command; an option without its file is not understood.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" cli-scan-report
source "$here/prerequisites.bash"
require_file "$app/veltrane-cli.exe"
require_program python3

help_key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help'
python3 - "$work/plant.reg" <<'PY'
import sys
text = "\r\n".join([
    "Windows Registry Editor Version 5.00", "",
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Help]",
    '"gh,o\\"st \u00fc\u65e5\u672c.hlp"="C:\\\\nowhere\\\\<b>&amp;, \\"x\\"\U0001F600"',
    '"ghost.hlp"="C:\\\\nowhere"', "", ""])
open(sys.argv[1], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
PY
(cd "$work" && cli import plant.reg >/dev/null) || fail "planting"
cli ignore add "$help_key" ghost.hlp 'C:\nowhere' >/dev/null || fail "ignore add"

"$run" "$app/veltrane-cli.exe" scan --json --csv "$(win_path "$work/report.csv")" \
    --html "$(win_path "$work/report.html")" >"$work/scan.json" 2>"$work/scan.err"
rc=$?
[ "$rc" = 0 ] || fail "scan --json --csv --html exits with $rc: $(cat "$work/scan.err")"
grep -q 'report was written to .*report.csv' "$work/scan.err" || fail "no word of the CSV file: $(cat "$work/scan.err")"

python3 - "$work/scan.json" "$work/report.csv" "$work/report.html" <<'PY' || fail "the report files"
import csv, html.parser, json, sys, xml.etree.ElementTree as ET
doc = json.load(open(sys.argv[1], encoding="utf-8"))
groups = {1: "Registry Errors Scan", 2: "User Related Errors", 3: "Other Related Errors"}
expected = []
for f in doc["findings"]:
    value = (f["valueName"] or "(default)") if f["kind"] == 1 else ""
    expected.append([groups[f["group"]], f["keyPath"], value, f["errorCode"], f["valueData"], f["reason"],
                     f["action"], "Ticked"])
help_key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Help"
hostile = 'gh,o"st \u00fc\u65e5\u672c.hlp'
hostile_data = 'C:\\nowhere\\<b>&amp;, "x"\U0001F600'
assert any(row[1:5] == [help_key, hostile, "REGISTRY_ERROR_25", hostile_data] for row in expected), \
    "the planted finding is not in the JSON"
assert not any(row[2] == "ghost.hlp" for row in expected), "the ignored entry was reported"
ignored = ["Ignored items", help_key, "ghost.hlp", "", "C:\\nowhere", "On the ignore list: the scan does not report it",
           "None", "Ignored"]

raw = open(sys.argv[2], "rb").read()
assert raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
assert b"\r\n" in raw and b"\n" not in raw.replace(b"\r\n", b""), "line ends other than CRLF between records"
rows = list(csv.reader(open(sys.argv[2], encoding="utf-8-sig", newline=""), strict=True))
assert rows[0] == ["Group", "Key", "Value", "Problem", "Points to", "Reason", "Action", "Choice"], rows[0]
assert rows[1:] == expected + [ignored], "CSV rows differ from the findings:\n%r\n%r" % (rows[1:], expected)

text = open(sys.argv[3], encoding="utf-8").read()
ET.fromstring(text[text.index("<html"):])  # well-formed

class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.headings, self.where = [], None, [], None
    def handle_starttag(self, tag, attrs):
        if tag == "tr": self.rows.append([])
        if tag in ("td", "h2"): self.where, self.cell = tag, ""
    def handle_endtag(self, tag):
        if tag == "td": self.rows[-1].append(self.cell)
        if tag == "h2": self.headings.append(self.cell)
        if tag in ("td", "h2"): self.where = None
    def handle_data(self, data):
        if self.where: self.cell += data
page = Cells()
page.feed(text)
body = [r for r in page.rows if r]
by_group = [r[1:] for g in (1, 2, 3) for r in expected if r[0] == groups[g]] + [ignored[1:]]
assert body == by_group, "HTML rows differ:\n%r\n%r" % (body, by_group)
counts = {g: sum(1 for r in expected if r[0] == groups[g]) for g in (1, 2, 3)}
assert page.headings == ["%s (%d)" % (groups[g], counts[g]) for g in (1, 2, 3)] + ["Ignored items (1)"], page.headings
print("report: %d findings and 1 ignored entry in CSV and HTML" % len(expected))
PY

# Failures: a folder that does not exist; an option without its file.
"$run" "$app/veltrane-cli.exe" scan --csv 'Z:\no\such\folder\r.csv' >/dev/null 2>"$work/bad.err"
rc=$?
[ "$rc" = 1 ] || fail "an unwritable report exits with $rc, expected 1"
grep -q 'could not be written' "$work/bad.err" || fail "no reason for the unwritable report: $(cat "$work/bad.err")"
"$run" "$app/veltrane-cli.exe" scan --html >/dev/null 2>&1
rc=$?
[ "$rc" = 2 ] || fail "--html without a file exits with $rc, expected 2"
help=$(cli help scan)
grep -q -- '--csv FILE' <<<"$help" && grep -q -- '--html FILE' <<<"$help" || fail "help scan does not explain --csv and --html"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
