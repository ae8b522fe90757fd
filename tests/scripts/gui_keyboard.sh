#!/usr/bin/env bash
# The window with the keyboard alone, real key presses in a throwaway prefix:
# the Tab order of the title buttons (Minimise, Maximise, Close), Enter on the
# focused button and on each page's own choice (Start Scan at home, Review
# Errors on the results page, nothing on a check box), Esc stopping a scan
# through its question and going back a step, the focus given back after a
# message box, Enter on fix completed scanning again, a stopped scan's
# partial group, and Alt+F4 with unfixed findings asking whether to close the
# program (No keeps the window, Yes closes it).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-keyboard
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup keys-
require_file "$app/Veltrane.exe" "$driver"
require_imagemagick_import
tries=0
tabs=0
key() { drive key "$@" >/dev/null; sleep 0.3; }
focused() { drive focus; }

# Findings to leave unfixed, and a scan that lasts long enough to stop.
plant_bulk 40000
plant_stale

start_app
expect_page Home
[ "$(focused)" = '1001 Start Scan' ] || fail "the home page's focus: $(focused)"

# Tab walks the title buttons from left to right.
order=
for _ in 1 2 3 4 5 6 7 8; do
    key 9
    order="$order$(focused | cut -d' ' -f2-)|"
done
echo "Tab order: $order"
case $order in *'|Help|Minimize|Maximize|Close|'*) ;; *) fail "Tab order: $order" ;; esac

# Enter presses the focused button; Esc goes back home.
while [ "$(focused)" != '1003 Settings' ]; do
    key 9
    [ $((tries += 1)) -lt 12 ] || { fail "Tab never reached Settings"; break; }
done
key 13
expect_page General
# Enter on a check box presses nothing: the settings page has no default.
drive type-keys 1008 enter >/dev/null
[ "$(drive checked 1008)" = 0 ] || fail "Enter ticked AutoRepair"
[ "$(drive page)" = General ] || fail "Enter on a check box left the page for $(drive page)"
key 27
expect_page Home

# Enter on the home page starts the scan; Esc asks the stop question, whose
# default, No, keeps scanning.
[ "$(focused)" = '1001 Start Scan' ] || fail "back home the focus is on $(focused)"
key 13
expect_page Scan
key 27
[ "$(drive box-default 60000)" = '&No' ] || fail "the stop question's default button: $(drive box-default 5000)"
expect_box 7 "$stop_question"
case $(drive page) in Scan | ScanResult) ;; *) fail "No left the scan for $(drive page)" ;; esac
expect_page ScanResult 600000

# The results page: Enter looks before it repairs; Esc goes back from the review.
[ "$(focused)" = '1214 Review Errors' ] || fail "the results page's focus: $(focused)"
key 13
expect_page Review
key 27
expect_page ScanResult
drive no-box 1000 >/dev/null || fail "going back from the review asked something"

# Esc on the results page asks before it leaves the findings; No keeps the
# page and gives the focus back.
before=$(focused)
key 27
[ "$(drive box-default 60000)" = '&No' ] || fail "the leave question's default button: $(drive box-default 5000)"
expect_box 7 "$leave_question"
[ "$(drive page)" = ScanResult ] || fail "No left the results page for $(drive page)"
wait_focus "$before"

# The focused "Fix Errors Now" under Enter asks the repair question; after No
# the focus is back on it.
while [ "$(focused)" != '1001 Fix Errors Now' ]; do
    key 9
    [ $((tabs += 1)) -lt 14 ] || { fail "Tab never reached Fix Errors Now"; break; }
done
key 13
[ "$(drive box-default 60000)" = '&No' ] || fail "the repair question's default button: $(drive box-default 5000)"
said=$(drive answer 7 60000)
case $said in 'Delete '*' registry entries?'*) ;; *) fail "Enter on Fix Errors Now asked '$said'" ;; esac
wait_focus '1001 Fix Errors Now'
shoot results-focus

# Alt+F4 asks whether to close the program, No the default; No keeps the window.
key 115 alt
[ "$(drive box-default 60000)" = '&No' ] || fail "the close question's default button: $(drive box-default 5000)"
expect_box 7 "$close_question"
sleep 1
[ "$(drive page)" = ScanResult ] || fail "No to Alt+F4 left $(drive page)"

# A repair of one finding: the fix-completed page's first focus is Scan
# Again, so Enter scans again and never undoes the repair.
drive click 1214 >/dev/null
expect_page Review
drive click 1212 >/dev/null
drive set-check 1210 0 1 >/dev/null || fail "ticking the first row"
drive post-click 1001 >/dev/null
said=$(drive answer 6 60000)
case $said in 'Delete 1 registry entry?'*) ;; *) fail "the repair asked '$said'" ;; esac
expect_page FixResult 120000
wait_focus '1180 Scan Again'
shoot fix-completed-focus
key 13
expect_page Scan
drive no-box 500 >/dev/null || fail "Enter on fix completed asked '$(drive box 1000)'"

# Esc, Yes: the stopped scan's results say so, the group it cut is partial.
key 27
expect_box 6 "$stop_question"
expect_page ScanResult 60000
[ "$(drive text 1173)" = 'Scan Stopped' ] || fail "the stopped scan's title: $(drive text 1173)"
figures="$(drive text 1062)|$(drive text 1063)|$(drive text 1064)"
echo "stopped scan's groups: $figures"
case "$figures" in *' (partial)'*) ;; *) fail "no group of the stopped scan says partial: $figures" ;; esac
shoot stopped-results

# Alt+F4, Yes closes.
key 115 alt
expect_box 6 "$close_question"
drive wait-gone 30000 >/dev/null || fail "Yes to Alt+F4 did not close the window"
wait "$app_pid" 2>/dev/null
app_pid=

echo "screenshots in $shots"
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
