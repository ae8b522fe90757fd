#!/usr/bin/env bash
# The review page's room to read, through the window: nine rows or more at
# the designed size; a clicked finding's reason, then its whole key, value
# and data in the details box, which shows it whole and which Tab reaches; a tip with a cell's
# whole text where its column cuts it (and none where it does not); "Open in
# Registry Editor" and a double click on a row write Registry Editor's LastKey
# setting for that key and then start the editor; "Save Report..." through
# the Save As dialog writes a CSV that reads back; the settings page's ignored
# items show the whole key and "(default)". The editor started is Wine's own
# regedit (which, unlike Windows', does not open at its setting's key; the
# unit test checks that the setting is written before the start).
# Screenshot <build>/artifacts/screenshots/details-review.png.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-review-details
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup details-
require_file "$app/Veltrane.exe" "$driver"
require_imagemagick_import

help_key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help'
settings_key='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Applets\Regedit'

cat >"$work/plant.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\Help]
"gh,o\"st & far.hlp"="C:\\nowhere\\a folder whose name is far too long for the review list's column\\help"
REG
"$run" regedit /s "$(win_path "$work/plant.reg")" >/dev/null 2>&1 || fail "planting"
# An ignored key longer than the settings page's list, with the unnamed value.
long_key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\A program with a very long name'
cli ignore add "$long_key" >/dev/null || fail "ignore add"

# The setting as it is now.
last_key() { "$run" reg query "$settings_key" /v LastKey 2>/dev/null | tr -d '\r' | sed -n 's/^ *LastKey *REG_SZ *//p'; }

start_app
drive post-click 1001 >/dev/null
expect_page ScanResult 240000
drive click 1214 >/dev/null
expect_page Review
row=$(drive check-rows 1210 | awk -F'\t' '$3 ~ /gh,o"st & far\.hlp\]$/ { print NR - 1; exit }')
[ -n "$row" ] || fail "the planted finding is not in the review list"

# At its designed size the page shows nine rows or more.
[ "$(drive rows-per-page 1210)" -ge 9 ] || fail "the review list shows $(drive rows-per-page 1210) rows"
drive mouse-cell 1210 "$row" 1 >/dev/null
[ "$(drive selected-rows 1210)" = "$row" ] || fail "a click on the row highlighted '$(drive selected-rows 1210)'"
# The reason first; the code only in the report.
expected="Reason: The help file does not exist. Deletes the value.
Key: $help_key
Value: gh,o\"st & far.hlp    Points to: C:\\nowhere\\a folder whose name is far too long for the review list's column\\help"
# The list tells the page of the highlight as it changes: no wait needed.
[ "$(drive edit-text 1241)" = "$expected" ] || fail "details line reads '$(drive edit-text 1241)'"
# The details show whole at the designed size, and Tab from the list reaches them.
fit=$(drive edit-fit 1241)
lines=${fit#lines=} lines=${lines%% *} shown=${fit##*shown=}
[ "$lines" -le "$shown" ] || fail "the details take $lines lines and show $shown"
drive key 9 >/dev/null
sleep 0.3
[ "$(drive focus | head -1 | cut -d' ' -f1)" = 1241 ] || fail "Tab from the list went to '$(drive focus | head -1)'"
shoot review
# A tip gives a cell's whole text where its column cuts it, and none where it does not.
tip=$(drive hover-cell 1210 "$row" 1 10000)
[ "$tip" = "$help_key [gh,o\"st & far.hlp]" ] || fail "the cut location's tip reads '$tip'"
tip=$(drive hover-cell 1210 "$row" 0 3000)
[ -z "$tip" ] || fail "a tip for a cell shown whole: '$tip'"
drive park-mouse >/dev/null

# Wine's editor names the tree's top "My Computer": closed there, it leaves
# that word alone in its setting, which the link keeps.
"$run" reg add "$settings_key" /v LastKey /d 'My Computer' /f >/dev/null 2>&1 || fail "setting the editor's last key"
drive post-click 1242 >/dev/null
[ "$(drive editor 60000)" = 'Registry Editor' ] || fail "Open in Registry Editor started no editor"
[ "$(last_key)" = "My Computer\\$help_key" ] || fail "Open in Registry Editor: the setting reads '$(last_key)'"
drive close-editor >/dev/null
drive no-box 1500 >/dev/null || fail "opening the editor showed a message: $(drive box)"

# A double click on another row opens that row's key.
other=$(drive check-rows 1210 | awk -F'\t' -v skip="$row" 'NR - 1 != skip && $3 ~ /^HKEY_/ { print NR - 1 "\t" $3; exit }')
other_row=${other%%$'\t'*}
other_key=${other#*$'\t'}
other_key=${other_key% \[*\]}
drive double-click-row 1210 "$other_row" >/dev/null || fail "double click"
[ "$(drive editor 60000)" = 'Registry Editor' ] || fail "a double click started no editor"
[ "$(last_key)" = "My Computer\\$other_key" ] || fail "double click: the setting reads '$(last_key)', expected the key $other_key"
drive close-editor >/dev/null

# Save Report...: the Save As dialog's OK takes the offered name, in the
# documents folder; the message names the file, which reads back as CSV.
drive post-click 1243 >/dev/null
[ "$(drive file-dialog-ok 20000)" = "Save Report" ] || fail "no Save As dialog"
said=$(drive answer 1 20000) || fail "no word of the saved report"
saved=$(sed -n 's/^The report was saved to \(.*\)\.$/\1/p' <<<"$said")
case "$saved" in
    [Zz]:\\*) saved_unix=$(sed 's/^..//; s/\\/\//g' <<<"$saved") ;;
    [Cc]:\\*) saved_unix=$VELTRANE_WINEPREFIX/drive_c$(sed 's/^..//; s/\\/\//g' <<<"$saved") ;;
    *) saved_unix= ;;
esac
[ -n "$saved_unix" ] && [ -f "$saved_unix" ] || fail "Save Report said '$said'"
[ -f "$saved_unix" ] && python3 - "$saved_unix" "$(drive check-rows 1210 | wc -l)" "$long_key" <<'PY' || fail "the saved report"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline=""), strict=True))
assert sys.argv[1].endswith(".csv") and open(sys.argv[1], "rb").read(3) == b"\xef\xbb\xbf", sys.argv[1]
findings = [r for r in rows[1:] if r[7] != "Ignored"]
assert len(findings) == int(sys.argv[2]), (len(findings), sys.argv[2])
assert any(r[2] == 'gh,o"st & far.hlp' for r in findings), "the planted finding is missing"
assert [r[1:3] for r in rows[1:] if r[7] == "Ignored"] == [[sys.argv[3], "(default)"]], rows[-1]
PY
[ -n "$saved_unix" ] && rm -f "$saved_unix"

# The settings page's ignored items: the whole key, and "(default)" as the review page says.
drive post-nav 1003 >/dev/null
# Leaving findings unfixed asks first (whatever its words): Yes.
drive answer 6 20000 >/dev/null || fail "no question on leaving the review page"
expect_page General
[ "$(drive check-rows 1216 | cut -f2-3)" = "$long_key	(default)" ] || fail "ignored items: $(drive check-rows 1216)"
[ "$(drive list-fit 1216)" = "hscroll=1 cut=0" ] || fail "ignored items cut: $(drive list-fit 1216)"

stop_app
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
