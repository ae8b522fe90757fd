#!/usr/bin/env bash
# The review page end to end through the window, in a throwaway prefix, driven
# from outside by gui_driver.exe: stale entries across the groups, a scan, the
# review list with one row per finding and its reason, sorting, the boxes
# (space, Select All, Select None), Ctrl+A, ignoring the ticked rows by the
# button or the Delete key (asked first, No the default; the entry in the
# ignore list's format, the scroll position kept, a row with "|" refused),
# two rows unticked and the fix (unticked findings stay, the archive holds
# exactly the ticked keys, the restore gives them back byte for byte), and the
# settings page's ignored items with Remove; then findings that lie one inside
# another, all ticked, repaired in one fix. Screenshots go to
# <build>/artifacts/screenshots/review-*.png.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-review-cycle
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup review-
require_file "$app/Veltrane.exe" "$driver"
require_imagemagick_import
# The review list's rows as "box<TAB>problem<TAB>location<TAB>points to<TAB>group".
rows() { drive check-rows 1210; }
row_of() {  # the row whose location is $1
    rows | want=$1 awk -F'\t' '$3 == ENVIRON["want"] { print NR - 1; exit }'
}
selected_label() { drive text 1215; }
ignore_entries() {
    [ -f "$data/IgnoreList.dat" ] || return 0
    # UTF-16 with its mark, each entry ended by a line feed alone.
    python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
text = data[2:].decode("utf-16-le")
assert data[:2] == b"\xff\xfe" and (text == "" or text.endswith("\n")) and "\r" not in text, data
print(text, end="")' "$data/IgnoreList.dat"
}

start_app
stop_app
quiet_baseline

# Stale entries across the groups, enough of them for a list that scrolls,
# and one whose data holds "|", which the ignore list cannot express.
plant_stale
python3 - "$work/more.reg" <<'PY'
import sys
lines = ["REGEDIT4", "", r"[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help]"]
lines += ['"extra%02d.hlp"="C:\\\\nowhere\\\\help%02d"' % (i, i) for i in range(30)]
lines += ['"bar.hlp"="C:\\\\no|where"', "", r"[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts]"]
lines += ['"Ghost %02d (TrueType)"="C:\\\\nowhere\\\\ghost%02d.ttf"' % (i, i) for i in range(12)]
open(sys.argv[1], "w").write("\r\n".join(lines) + "\r\n")
PY
"$run" regedit /s "$(win_path "$work/more.reg")" >/dev/null 2>&1 || fail "planting"
cli scan --json >"$work/scan.json" || fail "console scan"
total=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$work/scan.json")
echo "planted: $total findings"
[ "$total" -ge 47 ] || fail "expected at least 47 findings, found $total"
snapshot_keys "$work/scan.json" "$work/before"

start_app
drive post-click 1001 >/dev/null
expect_page ScanResult 180000
[ "$(drive text 1075)" = "$total" ] || fail "results page total $(drive text 1075), expected $total"
# The groups carry the names of the review's Group column and the console's.
captions="$(drive text 1167)|$(drive text 1168)|$(drive text 1169)"
[ "$captions" = 'Registry Errors Scan|User Related Errors|Other Related Errors' ] || fail "group captions: $captions"
shoot results
drive click 1214 >/dev/null
expect_page Review
rows >"$work/rows.txt"
python3 - "$work/scan.json" "$work/rows.txt" <<'PY' || fail "review rows differ from the findings"
import json, sys
findings = json.load(open(sys.argv[1], encoding="utf-8"))["findings"]
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[2], encoding="utf-8")]
groups = ["Registry Errors Scan", "User Related Errors", "Other Related Errors"]
assert len(rows) == len(findings), (len(rows), len(findings))
for f, r in zip(findings, rows):
    where = f["keyPath"] + (" [%s]" % (f["valueName"] or "(default)") if f["kind"] == 1 else "")
    assert r == ["1", f["reason"], where, f["valueData"], groups[f["group"] - 1]], (r, f)
print("review: %d rows, each with its finding's reason, in the lists' order" % len(rows))
PY
[ "$(selected_label)" = "$total of $total selected" ] || fail "label reads '$(selected_label)'"
shoot page7-review-long-list

# Sorting by a header click, ascending then descending.
drive click-header 1210 1 >/dev/null
rows | cut -f3 >"$work/sorted.txt"
python3 -c '
import sys
l = [x.rstrip("\n") for x in open(sys.argv[1], encoding="utf-8")]
assert l == sorted(l, key=str.lower), "not ascending"' "$work/sorted.txt" || fail "location column not sorted ascending"
drive click-header 1210 1 >/dev/null
rows | cut -f3 >"$work/sorted-down.txt"
[ "$(tac "$work/sorted.txt")" = "$(cat "$work/sorted-down.txt")" ] || fail "second click did not sort descending"
drive click-header 1210 0 >/dev/null

# Space toggles the focused row's box; Ctrl+A highlights every row.
row=$(row_of 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help [extra05.hlp]')
drive select-rows 1210 "$row" >/dev/null
drive type-keys 1210 space >/dev/null
[ "$(rows | sed -n "$((row + 1))p" | cut -f1)" = 0 ] || fail "space did not clear the focused row's box"
[ "$(selected_label)" = "$((total - 1)) of $total selected" ] || fail "label after space: '$(selected_label)'"
drive type-keys 1210 space >/dev/null
[ "$(rows | sed -n "$((row + 1))p" | cut -f1)" = 1 ] || fail "space did not tick the box again"
drive type-keys 1210 ctrl+a >/dev/null
[ "$(drive selected-rows 1210 | wc -w)" = "$total" ] || fail "Ctrl+A highlighted $(drive selected-rows 1210 | wc -w) rows"
drive click 1212 >/dev/null
[ "$(selected_label)" = "0 of $total selected" ] || fail "Select None: '$(selected_label)'"
[ -z "$(rows | cut -f1 | grep -x 1)" ] || fail "Select None left ticked boxes"
drive click 1211 >/dev/null
[ "$(selected_label)" = "$total of $total selected" ] || fail "Select All: '$(selected_label)'"

# A real click in the Location column moves the highlight and leaves every
# tick alone; one on a row's box toggles that box alone and keeps the
# highlight; Ctrl and Shift add rows to the highlight as in any list.
drive mouse-cell 1210 4 1 >/dev/null
[ "$(drive selected-rows 1210)" = 4 ] || fail "a click on row 4's location highlighted '$(drive selected-rows 1210)'"
[ "$(selected_label)" = "$total of $total selected" ] || fail "a click on a location changed a tick: '$(selected_label)'"
drive mouse-cell 1210 6 1 ctrl >/dev/null
drive mouse-cell 1210 8 1 shift >/dev/null
[ "$(drive selected-rows 1210)" = '6 7 8' ] || fail "Ctrl, then Shift clicks highlighted '$(drive selected-rows 1210)'"
[ "$(selected_label)" = "$total of $total selected" ] || fail "Ctrl and Shift clicks changed a tick: '$(selected_label)'"
drive mouse-cell 1210 2 -1 >/dev/null
[ "$(rows | sed -n 3p | cut -f1)" = 0 ] || fail "a click on row 2's box did not clear it"
[ "$(selected_label)" = "$((total - 1)) of $total selected" ] || fail "label after a box click: '$(selected_label)'"
[ "$(drive selected-rows 1210)" = '6 7 8' ] || fail "a box click moved the highlight to '$(drive selected-rows 1210)'"
drive mouse-cell 1210 2 -1 >/dev/null
[ "$(selected_label)" = "$total of $total selected" ] || fail "a second box click: '$(selected_label)'"

# Ignore Selected acts on the ticks, as the repair does; Delete in the list
# on the highlighted rows the user pointed at. Both ask first, saying which,
# with No as the default.
drive select-rows 1210 0 1 2 >/dev/null
drive post-click 1213 >/dev/null
[ "$(drive box-default 60000)" = '&No' ] || fail "the ignore question's default button: $(drive box-default 5000)"
expect_box 7 "Ignore the $total ticked findings?"$'\n''They will no longer be reported. To report them again, remove them in Settings, Ignored items.'
drive type-keys 1210 delete >/dev/null
[ "$(drive box-default 60000)" = '&No' ] || fail "Delete's question's default button: $(drive box-default 5000)"
expect_box 7 "Ignore the 3 highlighted findings?"$'\n''They will no longer be reported. To report them again, remove them in Settings, Ignored items.'
drive click 1212 >/dev/null
drive post-click 1213 >/dev/null
expect_box 1 'No finding is ticked. Tick the findings to ignore first.'
drive select-rows 1210 >/dev/null
drive type-keys 1210 delete >/dev/null
expect_box 1 'No finding is highlighted. Highlight the findings to ignore first.'
[ -z "$(ignore_entries)" ] || fail "No or nothing chosen wrote the ignore list: $(ignore_entries)"
[ "$(rows | wc -l)" = "$total" ] || fail "rows went without a Yes"

# "|" cannot be written in the ignore list: refused, nothing written, the row stays.
bar_row=$(row_of 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help [bar.hlp]')
drive set-check 1210 "$bar_row" 1 >/dev/null
drive post-click 1213 >/dev/null
expect_box 6 'Ignore the ticked finding HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help [bar.hlp]?'$'\n''It will no longer be reported. To report it again, remove it in Settings, Ignored items.'
said=$(drive answer 1 60000)
case $said in *'"|"'*) echo "refused: $said" ;; *) fail "refusal said '$said'" ;; esac
[ -z "$(ignore_entries)" ] || fail "a refused row was written: $(ignore_entries)"
[ "$(rows | wc -l)" = "$total" ] || fail "the refused row was removed"
drive set-check 1210 "$bar_row" 0 >/dev/null

# Ignore a row below the top of a scrolled list: the view stays where it was.
help='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help'
target=$(row_of "$help [extra05.hlp]")
drive select-rows 1210 "$target" >/dev/null
drive scroll-rows 1210 $((target - 3 - $(drive top-row 1210))) >/dev/null
top=$(drive top-row 1210)
[ "$top" -gt 0 ] && [ "$top" -lt "$target" ] || fail "the list did not scroll to just above row $target: top $top"
# Delete in the list ignores the highlighted row (its box is not ticked).
drive type-keys 1210 delete >/dev/null
expect_box 6 "Ignore the highlighted finding $help [extra05.hlp]?"$'\n''It will no longer be reported. To report it again, remove it in Settings, Ignored items.'
drive no-box 1500 >/dev/null || fail "ignoring a plain row showed a second message"
# The window goes on once it is active again after the question.
for _ in $(seq 40); do [ -n "$(ignore_entries)" ] && break; sleep 0.25; done
[ "$(ignore_entries)" = "1;$help|extra05.hlp|C:\\nowhere\\help05" ] || fail "IgnoreList.dat holds '$(ignore_entries)'"
[ "$(drive top-row 1210)" = "$top" ] || fail "top row moved from $top to $(drive top-row 1210) after ignoring"
[ -z "$(row_of "$help [extra05.hlp]")" ] || fail "the ignored row is still listed"
left=$((total - 1))
[ "$(rows | wc -l)" = "$left" ] || fail "$(rows | wc -l) rows after ignoring one of $total"
[ "$(drive text 1075 ScanResult)" = "$left" ] || fail "results total reads $(drive text 1075 ScanResult)"
cli scan --json >"$work/scan-ignored.json"
python3 -c '
import json, sys
assert not [f for f in json.load(open(sys.argv[1]))["findings"] if f["valueName"] == "extra05.hlp"]' \
    "$work/scan-ignored.json" || fail "a new scan still reports the ignored finding"

# Untick two rows, then fix: only the ticked findings go, and only they are saved.
drive click 1211 >/dev/null
hist='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32\OpenSaveMRU\vtx'
uninst='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\GhostApp'
drive set-check 1210 "$(row_of "$hist [a]")" 0 >/dev/null
drive set-check 1210 "$(row_of "$uninst")" 0 >/dev/null
ticked=$((left - 2))
[ "$(selected_label)" = "$ticked of $left selected" ] || fail "label after unticking two: '$(selected_label)'"
rows >"$work/rows-fixed.txt"
shoot page7-review-unticked
drive post-click 1001 >/dev/null
expect_box 6 "Delete $ticked registry entries? A backup is made first and the rescue page can undo it."
expect_page FixResult 120000
drive wait-text 1075 "$ticked" 120000 >/dev/null || fail "fixed count reads '$(drive text 1075)', expected $ticked"
cli scan --json >"$work/scan-fixed.json"
python3 - "$work/scan-fixed.json" "$work/rows-fixed.txt" <<'PY' || fail "after the fix: ticked findings left or unticked ones gone"
import json, sys
found = set()
for f in json.load(open(sys.argv[1], encoding="utf-8"))["findings"]:
    found.add(f["keyPath"] + (" [%s]" % (f["valueName"] or "(default)") if f["kind"] == 1 else ""))
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[2], encoding="utf-8")]
unticked = sorted(r[2] for r in rows if r[0] == "0")
assert len(unticked) == 2 and all(u in found for u in unticked), (unticked, found)
assert not [r[2] for r in rows if r[0] == "1" and r[2] in found], [r[2] for r in rows if r[0] == "1" and r[2] in found]
print("after the fix: the two unticked findings are still found, none of the ticked ones")
PY
[ "$(archives)" = 1 ] || fail "expected one archive, found $(archives)"
zip=$(ls "$data/Backup"/*.zip)
python3 - "$zip" "$work/rows-fixed.txt" <<'PY' || fail "the archive holds other keys than the ticked findings'"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
text = z.read([n for n in z.namelist() if n.endswith(".reg")][0]).decode("utf-16")
saved = sorted({l[1:-1].lower() for l in text.splitlines() if l.startswith("[")})
ticked = set()
for line in open(sys.argv[2], encoding="utf-8"):
    box, _, where, _, _ = line.rstrip("\n").split("\t")
    if box == "1":
        ticked.add(where.split(" [")[0].lower())
assert saved == sorted(ticked), (saved, sorted(ticked))
print("archive: the %d keys of the ticked findings" % len(saved))
PY
cli restore "$(basename "$zip" .zip)" | grep -qx 'Restore OK!' || fail "restore"
snapshot_keys "$work/scan.json" "$work/after"
same_snapshots "$work/before" "$work/after" || fail "restored keys differ from before the repair"

# The settings page lists the ignored entry; Remove brings the finding back.
drive click 1003 >/dev/null
expect_page General
[ "$(drive check-rows 1216 | cut -f2-)" = "$help	extra05.hlp	C:\\nowhere\\help05" ] ||
    fail "ignored items: $(drive check-rows 1216)"
drive select-rows 1216 0 >/dev/null
shoot page6-settings-ignored-items
drive click 1217 >/dev/null
[ -z "$(drive check-rows 1216)" ] || fail "the entry is still listed after Remove"
[ -z "$(ignore_entries)" ] || fail "IgnoreList.dat still holds '$(ignore_entries)'"
cli scan --json >"$work/scan-back.json"
python3 -c '
import json, sys
assert [f for f in json.load(open(sys.argv[1]))["findings"] if f["valueName"] == "extra05.hlp"]' \
    "$work/scan-back.json" || fail "the removed entry still hides the finding"

# Findings one inside another (fix_cycle_common.bash), with every row ticked:
# one "Fix Selected Errors" repairs them all, none is "changed since the
# scan", and the next scan finds nothing at all.
plant_nested
cli scan --json >"$work/scan-nested.json" || fail "console scan of the nested findings"
total=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$work/scan-nested.json")
[ "$(nested_in "$work/scan-nested.json" | wc -l)" -ge 9 ] || fail "nested findings: $(nested_in "$work/scan-nested.json")"
drive click 1001 >/dev/null
expect_page Home
drive post-click 1001 >/dev/null
expect_page ScanResult 180000
[ "$(drive text 1075)" = "$total" ] || fail "results page total $(drive text 1075), expected $total"
drive click 1214 >/dev/null
expect_page Review
drive click 1211 >/dev/null
[ "$(selected_label)" = "$total of $total selected" ] || fail "label before the nested fix: '$(selected_label)'"
drive post-click 1001 >/dev/null
expect_box 6 "Delete $total registry entries? A backup is made first and the rescue page can undo it."
expect_page FixResult 120000
drive wait-text 1075 "$total" 120000 >/dev/null || fail "fixed count reads '$(drive text 1075)', expected $total"
note=$(drive text 1030 FixResult)
echo "fix-completed note: $note"
# The FileExts key the repair empties stays: every new profile has it.
case $note in "Repaired $total entries, skipped 0. A backup was made first (Backup"*) ;;
    *) fail "fix-completed note: $note" ;; esac
shoot fix-completed-nested
cli scan --json >"$work/scan-after-nested.json"
[ "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["total"])' "$work/scan-after-nested.json")" = 0 ] ||
    fail "the scan after the nested fix found: $(nested_in "$work/scan-after-nested.json")"

stop_app
echo "screenshots in $shots"
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
