#!/usr/bin/env bash
# The scan page in a real window, driven from outside by gui_driver.exe: the
# stop question holds the scan (its labels stand still while the question is
# open, No, the default, lets it go on), a stopped scan says so with final
# figures, marks the group it cut as partial and the groups it never
# reached, a finished group's indicator shows that it is done, and the
# labels of a whole scan end with the console's figures. Screenshots go to
# <build>/artifacts/screenshots/scan-*.png.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-scan-progress
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup scan-
require_file "$app/Veltrane.exe" "$driver"
require_imagemagick_import
expect_text() {  # id, page, text
    local got
    got=$(drive text "$1" "$2")
    [ "$got" = "$3" ] || fail "$2 label $1 reads '$got', expected '$3'"
}

# Stale entries in every group, and thousands of file classes that keep the
# first group busy for seconds.
plant_stale
python3 - "$work/classes.reg" 20000 <<'PY'
import sys
lines = ["REGEDIT4", ""]
for i in range(int(sys.argv[2])):
    lines += ["[HKEY_LOCAL_MACHINE\\Software\\Classes\\VeltraneBulk.%05d\\shell\\open\\command]" % i,
              '@="C:\\\\windows\\\\notepad.exe \\"%1\\""', ""]
open(sys.argv[1], "w").write("\r\n".join(lines))
PY
"$run" regedit /s "$(win_path "$work/classes.reg")" >/dev/null 2>&1 || fail "planting the classes"
label() { [ "$1" -gt 0 ] && echo "$1" || echo ""; }

start_app

# Stop Scan while the scan walks the planted classes, many items a second:
# while the question is open the scan stands still.
drive post-click 1001 >/dev/null
expect_page Scan
walking=0
for _ in $(seq 300); do
    case $(drive text 1030) in 'HKEY_CLASSES_ROOT\VeltraneBulk'*) walking=1; break ;; esac
    [ "$(drive page)" = Scan ] || break
done
[ "$walking" = 1 ] || fail "never saw the scan walk the planted classes"
shoot running
drive post-click 1001 >/dev/null
said=$(drive box 60000) || fail "no stop question"
[ "$said" = "$stop_question" ] || fail "question said '$said'"
sleep 0.5
item1=$(drive text 1030) count1=$(drive text 1075)
shoot_screen question
sleep 2
item2=$(drive text 1030) count2=$(drive text 1075)
echo "while asked: '$item1' ($count1), 2 s later '$item2' ($count2)"
[ -n "$item1" ] || fail "no current item shown"
[ "$item1" = "$item2" ] && [ "$count1" = "$count2" ] || fail "the scan went on behind the question"
[ "$(drive page)" = Scan ] || fail "the scan ended behind the question"

# No (the default, "keep scanning"): the scan goes on from where it stood.
[ "$(drive box-default 5000)" = '&No' ] || fail "the stop question's default button: $(drive box-default 5000)"
drive answer 7 60000 >/dev/null || fail "could not answer No"
went_on=0
for _ in $(seq 20); do
    [ "$(drive text 1030)" != "$item2" ] && { went_on=1; break; }
    sleep 0.5
done
[ "$(drive page)" = Scan ] || fail "the scan ended too soon to stop it: make the planted tree larger"
[ "$went_on" = 1 ] || fail "the scan did not go on after No"

# Yes: the results page says that the scan was stopped, with its figures
# final when it shows (they do not grow after); the group the stop cut says
# "partial", the groups it never reached are not scanned, and no indicator
# claims a finished group.
drive post-click 1001 >/dev/null
drive answer 6 60000 >/dev/null || fail "could not answer Yes"
expect_page ScanResult 20000
shown_total=$(drive text 1075 ScanResult) shown_g1=$(drive text 1062 ScanResult)
sleep 2
expect_text 1173 ScanResult 'Scan Stopped'
expect_text 1064 ScanResult 'Not scanned'
stopped_g1=$(drive text 1062 ScanResult)
[ "$shown_total|$shown_g1" = "$(drive text 1075 ScanResult)|$stopped_g1" ] ||
    fail "the stopped scan's figures changed after the page showed: $shown_total|$shown_g1, then $(drive text 1075 ScanResult)|$stopped_g1"
case $stopped_g1 in [0-9]*' (partial)') ;; *) fail "group 1 of the stopped scan reads '$stopped_g1'" ;; esac
for id in 476 477 478; do expect_text $id Scan ''; done
echo "stopped: group 1 $stopped_g1, group 2 '$(drive text 1063 ScanResult)', total $(drive text 1075 ScanResult)"
shoot stopped-results

# Leaving the unrepaired results asks first; Yes goes home.
drive post-nav 1001 >/dev/null
drive answer 6 60000 >/dev/null || fail "no question on leaving the results"
expect_page Home

# A whole scan: the results page as before, every indicator done, and the
# scan page's labels end with the figures of a console scan run beside it
# (the window's own process makes a few empty keys for the last group).
drive post-click 1001 >/dev/null
expect_page Scan
expect_page ScanResult 600000
# The scan page's last texts and indicators are posted before the switch: a
# short poll (with a deadline) only covers a slow window thread.
for _ in $(seq 100); do [ "$(drive text 478 Scan)" = Done ] && break; sleep 0.1; done
cli scan --json >"$work/scan.json" || fail "console scan"
read -r g1 g2 g3 total < <(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(*d["groups"], d["total"])' "$work/scan.json")
echo "console: groups $g1 $g2 $g3, total $total"
[ "$g1" -gt 0 ] && [ "$g2" -gt 0 ] && [ "$g3" -gt 0 ] || fail "a group without findings: $g1 $g2 $g3"
expect_text 1173 ScanResult 'Scan Results'
expect_text 1062 ScanResult "$g1"
expect_text 1063 ScanResult "$g2"
expect_text 1064 ScanResult "$g3"
expect_text 1075 ScanResult "$total"
expect_text 1062 Scan "$(label "$g1")"
expect_text 1063 Scan "$(label "$g2")"
expect_text 1064 Scan "$(label "$g3")"
last_item=$(drive text 1030 Scan)
case $last_item in HKEY_*) ;; *) fail "the current item label ends as '$last_item'" ;; esac
for id in 476 477 478; do expect_text $id Scan 'Done'; done
shoot results
drive show-page 1 >/dev/null
expect_page Scan
shoot scan-page-done
drive show-page 2 >/dev/null

stop_app
echo "screenshots in $shots"
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
