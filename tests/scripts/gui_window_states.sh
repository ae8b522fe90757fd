#!/usr/bin/env bash
# What the window shows at every moment, in a real window driven from outside
# (gui_driver.exe) in a throwaway prefix: image buttons named for screen
# readers, the current section marked, the keyboard focus cue, page switches
# painted without a blank frame, the weekly scan's check box and task, Help
# (the page beside the program) and Update with and without a browser and a
# vendor's site, the rescue page with no backups, a repair of
# more than 4,000 findings that shows the fixing page for its whole duration,
# "Scan Again", AutoRepair going on into the repair, the rescue list's columns,
# questions and a missing archive, a start right after closing, and the weekly
# start's scan. Screenshots go to <build>/artifacts/screenshots/window-*.png.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-window-states
source "$here/prerequisites.bash"
require_file "$app/Veltrane.exe" "$build/bin/gui_driver.exe"
require_imagemagick_import
require_program gcc
require_file /usr/include/X11/Xlib.h
xframes=$work/xframes
gcc -O2 -o "$xframes" "$here/../driver/xframes.c" -lX11 || fail "building xframes"
source "$here/gui_common.bash"
gui_setup
user_task_names
window_shot() { shoot "window-$1"; }
no_errors='We found no registry errors on your computer.'
bulk=4100

# The browser that Wine's launcher starts: one that does not exist, or one
# that writes down what it was asked to open.
browser_log=$work/browser.log
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$browser_log" >"$work/browser.sh"
chmod +x "$work/browser.sh"
use_browser() {
    "$run" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$1" /f >/dev/null 2>&1 || fail "setting the browser"
}
# opened_page: waits for the recording browser's line, and prints it.
opened_page() {
    local _
    for _ in $(seq 60); do
        [ -s "$browser_log" ] && break
        sleep 0.5
    done
    cat "$browser_log" 2>/dev/null
    rm -f "$browser_log"
}
use_browser veltrane-no-such-browser
# A web page opens in the browser, as on Windows (the prefix has no such
# association of its own).
"$run" reg add 'HKLM\Software\Classes\.html' /ve /d htmlfile /f >/dev/null 2>&1 || fail "associating .html"
drive delete-task "$weekly_task" >/dev/null

start_app
expect_page Home

# Every image button has its name as window text.
for pair in '1001 Scan_and_Fix' '1002 Rescue' '1003 Settings' '1120 Update' '1025 Help' '1117 Close' '1118 Minimize'; do
    set -- $pair
    [ "$(drive name "$1" main)" = "${2//_/ }" ] || fail "button $1 is named '$(drive name "$1" main)', expected ${2//_/ }"
done
[ "$(drive name 1001)" = 'Start Scan' ] || fail "the home page's button is named '$(drive name 1001)'"

# The navigation marks the current section.
current_section() { echo "$(drive pushed 1001)$(drive pushed 1002)$(drive pushed 1003)"; }
# expect_section PRESSED WHERE: the buttons read PRESSED; a page shows a moment
# before its section is marked, so they are asked again for a few seconds.
expect_section() {
    local pressed _
    for _ in $(seq 10); do
        pressed=$(current_section)
        [ "$pressed" = "$1" ] && return
        sleep 0.5
    done
    fail "$2: sections pressed $pressed, expected $1"
}
expect_section 100 "home page"
window_shot home

# Page switches: the X screen is copied as fast as it can while the page
# changes; between the old and the new page no picture may show a blank or
# half-painted page. A picture made of pieces of both is one copy caught while
# the X server drew it; the few pixels of a focus cue drawn after the copy are
# allowed.
for index in 5 6 0 2 4 6 5 0; do
    DISPLAY=$(cat "$build/.xvfb.display") "$xframes" $(drive page-rect) 2000 >"$work/frames.txt" &
    capture=$!
    sleep 0.5
    drive show-page $index >/dev/null
    wait "$capture"
    read -r _ frames _ between _ foreign _ pixels <"$work/frames.txt"
    echo "switch to page $index: $(cat "$work/frames.txt")"
    [ "$frames" -ge 2 ] || fail "switch to page $index: the copies never changed"
    [ "$pixels" -le 1000 ] || fail "switch to page $index: a picture between the pages had $pixels pixels of neither"
done

# The focus cue: Tab moves the focus on to the named buttons.
drive click 1003 >/dev/null
expect_page General
expect_section 001 "settings page"
drive click 1001 >/dev/null
expect_page Home
focused=
for _ in 1 2 3 4 5 6 7 8; do
    drive key 9 >/dev/null
    sleep 0.3
    focused=$(drive focus)
    case $focused in '1002 Rescue') break ;; esac
done
echo "focus: $focused"
[ "$focused" = '1002 Rescue' ] || fail "Tab did not reach the Rescue button: $focused"
window_shot focus-cue
drive key 32 >/dev/null  # Space presses the focused button
expect_page Rescue
expect_section 010 "rescue page"

# The rescue page with no backups says so, and its buttons are disabled.
[ "$(drive visible 1182)" = 1 ] || fail "no 'no backups' text on the empty rescue page"
# The text is set once the page has looked for archives: asked again meanwhile.
empty_text=
for _ in $(seq 20); do
    empty_text=$(drive text 1182)
    case $empty_text in 'There are no backups yet.'*) break ;; esac
    sleep 0.5
done
case $empty_text in 'There are no backups yet.'*) ;; *) fail "empty rescue text: $empty_text" ;; esac
fit=$(drive list-fit)
[ "$fit" = 'hscroll=0 cut=0' ] || fail "empty rescue list: $fit"
window_shot rescue-empty
[ "$(drive enabled 1001)$(drive enabled 1002)" = 00 ] || fail "Restore and Remove enabled without backups"

# Help is the page installed beside the program, opened without a network;
# without a browser a message names the file. Update, with no vendor's site
# set up, says where newer versions come from.
drive post-nav 1025 >/dev/null
said=$(drive box 60000)
window_shot help-no-browser
drive answer 1 5000 >/dev/null
case $said in *'No web browser could open the help page.'*'VeltraneHelp.html') ;;
    *) fail "Help without a browser said '$said'" ;; esac
use_browser "$work/browser.sh"
drive key 0x70 >/dev/null  # F1
opened=$(opened_page)
echo "F1 opened: $opened"
case $opened in *VeltraneHelp.html) ;; *) fail "F1 opened '$opened', not the help page beside the program" ;; esac
drive no-box 2000 >/dev/null || { fail "a message box after the help page opened"; drive answer 1 5000; }
drive post-nav 1120 >/dev/null
said=$(drive answer 1 60000)
case $said in 'This is Veltrane '[0-9]*'Newer versions are published where you got Veltrane'*) ;;
    *) fail "Update without a vendor's site said '$said'" ;; esac
[ -s "$browser_log" ] && fail "Update without a vendor's site opened '$(cat "$browser_log")'"
use_browser veltrane-no-such-browser

# The weekly scan: registered at the first start with the scan switch; the
# settings page's box removes and registers the task.
task=$(drive task "$weekly_task") || fail "no weekly task after the first start: $task"
case $task in *'Run Veltrane at Scheduled Time.'*) ;; *) fail "not the weekly task: $task" ;; esac
drive click 1003 >/dev/null
expect_page General
[ "$(drive checked 1181)" = 1 ] || fail "weekly scan box clear while the task exists"
window_shot settings
drive click 1181 >/dev/null
[ "$(drive checked 1181)" = 0 ] || fail "weekly scan box still ticked"
drive task "$weekly_task" >/dev/null && fail "clearing the box left the task"
drive click 1181 >/dev/null
[ "$(drive checked 1181)" = 1 ] || fail "weekly scan box did not tick"
task=$(drive task "$weekly_task") || fail "ticking the box registered no task: $task"
case $task in *'Run Veltrane at Scheduled Time.'*) ;; *) fail "not the weekly task: $task" ;; esac
# The start at logon: the box registers and removes the logon task.
[ "$(drive checked 1108)" = 0 ] || fail "start-up box ticked without a logon task"
drive click 1108 >/dev/null
[ "$(drive checked 1108)" = 1 ] || fail "start-up box did not tick"
task=$(drive task "$logon_task") || fail "ticking the start-up box registered no task: $task"
case $task in *'Starts Veltrane when you log on.'*) ;; *) fail "not the logon task: $task" ;; esac
drive click 1108 >/dev/null
[ "$(drive checked 1108)" = 0 ] || fail "start-up box still ticked"
drive task "$logon_task" >/dev/null && fail "clearing the start-up box left the task"
drive click 1001 >/dev/null
expect_page Home

# More than 4,000 findings, repaired with "Fix Errors Now": the fixing page
# shows from the click to the end, then the fix-completed page with this
# repair's count.
python3 - "$work/help.reg" "$bulk" <<'PY'
import sys
lines = ["REGEDIT4", "", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Help]"]
lines += ['"ghost%05d.hlp"="C:\\\\nowhere"' % i for i in range(int(sys.argv[2]))]
open(sys.argv[1], "w").write("\r\n".join(lines + [""]))
PY
"$run" regedit /s "$(win_path "$work/help.reg")" >/dev/null 2>&1 || fail "planting $bulk help entries"
drive post-click 1001 >/dev/null
expect_page Scan
expect_page ScanResult 300000
found=$(drive text 1075)
echo "found: $found"
[ "${found:-0}" -ge "$bulk" ] || fail "the scan found $found, expected at least $bulk"
window_shot results
drive sample-pages FixResult 600000 >"$work/repair-pages.txt" &
sampler=$!
sleep 0.3
drive post-click 1001 >/dev/null
expect_box 6 "Delete $found registry entries? A backup is made first and the rescue page can undo it."
drive wait-page Fix 20000 >/dev/null && window_shot fixing
wait "$sampler" || fail "the repair did not end on the fix-completed page"
tr -d '\r' <"$work/repair-pages.txt" >"$work/repair-runs.txt"
echo "pages during the repair (name, samples, ms):"
cat "$work/repair-runs.txt"
# Runs after the click: the fixing page, then the fix-completed page. A
# single sample between two pages may catch neither: the driver walks the
# window's children while a switch reorders them. The page it then finds
# again is the same run.
runs=$(awk '$1 != "ScanResult" && !($1 == "none" && $2 <= 2) && $1 != last { print $1; last = $1 }' \
    "$work/repair-runs.txt" | tr '\n' ' ')
[ "$runs" = 'Fix FixResult ' ] || fail "pages during the repair: $runs"
fix_ms=$(awk '$1 == "Fix" { print $3 }' "$work/repair-runs.txt")
echo "fixing page shown for ${fix_ms:-0} ms"
fixed=$(drive text 1075)
[ "$fixed" = "$found" ] || fail "fix-completed page reads $fixed, expected this repair's $found"
case $(drive text 1174) in 'Last repair: '*', 20'[0-9][0-9]' ('[0-9][0-9]:[0-9][0-9]:[0-9][0-9]')') ;;
    *) fail "last repair text '$(drive text 1174)'" ;; esac
[ "$(drive name 1180)" = 'Scan Again' ] || fail "no Scan Again button"
window_shot fix-completed
"$run" reg query 'HKLM\SOFTWARE\Microsoft\Windows\Help' /v ghost00000.hlp >/dev/null 2>&1 && fail "the repair left the help entries"

# Scan Again scans at once.
drive post-click 1180 >/dev/null
expect_page Scan
drive wait-page ScanResult 300000 >/dev/null || {
    expect_box 1 "$no_errors"
    expect_page Home
}
if [ "$(drive page)" = ScanResult ]; then
    drive post-nav 1003 >/dev/null
    expect_box 6 "$leave_question"
else
    drive click 1003 >/dev/null
fi

# AutoRepair on: a scan that finds something goes on into the repair.
expect_page General
drive click 1008 >/dev/null
[ "$(drive checked 1008)" = 1 ] || fail "AutoRepair did not tick"
drive click 1001 >/dev/null
expect_page Home
plant_stale
drive sample-pages FixResult 600000 >"$work/auto-pages.txt" &
sampler=$!
sleep 0.3
drive post-click 1001 >/dev/null
wait "$sampler" || fail "AutoRepair did not end on the fix-completed page"
runs=$(tr -d '\r' <"$work/auto-pages.txt" | awk '!($1 == "none" && $2 <= 2) && $1 != last { print $1; last = $1 }' |
    tr '\n' ' ')
echo "pages of a scan with AutoRepair: $runs"
case $runs in 'Home Scan ScanResult Fix FixResult ' | 'Home Scan Fix FixResult ') ;;
    *) fail "pages of a scan with AutoRepair: $runs" ;; esac
drive no-box 1500 >/dev/null || fail "AutoRepair with findings showed a message"
cli scan --json >"$work/scan-auto.json"
[ -z "$(planted_in "$work/scan-auto.json")" ] || fail "AutoRepair left findings: $(planted_in "$work/scan-auto.json")"
[ "$(archives)" = 2 ] || fail "expected two archives, found $(archives)"
drive click 1003 >/dev/null
expect_page General
drive click 1008 >/dev/null

# The rescue page: both archives, readable and without a horizontal scroll bar.
drive click 1002 >/dev/null
expect_page Rescue
rows=$(drive rows)
echo "rescue list:"
echo "$rows"
[ "$(printf '%s\n' "$rows" | grep -c .)" = 2 ] || fail "rescue list: $rows"
[ "$(drive visible 1182)" = 0 ] || fail "the 'no backups' text shows over a list with rows"
fit=$(drive list-fit)
[ "$fit" = 'hscroll=0 cut=0' ] || fail "rescue list: $fit"
window_shot rescue
[ "$(drive enabled 1001)$(drive enabled 1002)" = 11 ] || fail "Restore and Remove disabled with backups"
drive post-click 1001 >/dev/null
expect_box 1 'Select a backup in the list first, then press Restore.'
drive post-click 1002 >/dev/null
expect_box 1 'Select a backup in the list first, then press Remove.'

# Remove asks with the archive's name and date, No as the default answer, the
# window held while it asks.
first=$(printf '%s\n' "$rows" | sed -n 1p)
name=${first%%$'\t'*}
date=${first#*$'\t'}
drive select-row 0 >/dev/null
drive post-click 1002 >/dev/null
owner=$(drive box-owner 60000)
[ "$owner" = 'owner=main enabled=0' ] || fail "Remove question: $owner"
[ "$(drive box-default 5000)" = '&No' ] || fail "Remove question's default button: $(drive box-default 5000)"
window_shot remove-question
expect_box 7 "Remove the backup $name of $date?"$'\n''A removed backup cannot be restored.'
[ "$(archives)" = 2 ] || fail "No removed the archive"

# An archive deleted meanwhile leaves the list when the restore finds it missing.
second=$(printf '%s\n' "$rows" | sed -n 2p)
rm -f "$data/Backup/${second%%$'\t'*}.zip"
drive select-row 1 >/dev/null
drive post-click 1001 >/dev/null
expect_restore_box 6
said=$(drive answer 1 60000)
case $said in *"${second%%$'\t'*}.zip"*) ;; *) fail "missing archive: '$said'" ;; esac
rows=$(drive rows)
[ "$rows" = "$first" ] || fail "rescue list after a missing archive: $rows"
window_shot rescue-after-missing
stop_app

# A start right after closing waits for the closing copy instead of ending.
# (The settings now name a vendor's site, for Update below.)
python3 - "$data/Veltrane.ini" <<'PY' || fail "naming the vendor's site"
import sys
path = sys.argv[1]
raw = open(path, "rb").read()
wide = raw.startswith(b"\xff\xfe")
text = raw.decode("utf-16") if wide else raw.decode("latin-1")
assert "[Options]" in text
text = text.replace("[Options]", "[Options]\r\nVendorHost=downloads.example.net", 1)
open(path, "wb").write(text.encode("utf-16") if wide else text.encode("latin-1"))
PY
start_app
old_pid=$app_pid
drive close >/dev/null
"$run" "$app/Veltrane.exe" >/dev/null 2>&1 &
app_pid=$!
# The first copy's process ends (its window may be followed at once by the
# second copy's, too quickly for a look at the screen to see none).
for _ in $(seq 120); do kill -0 "$old_pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$old_pid" 2>/dev/null && fail "the first copy did not close"
wait "$old_pid" 2>/dev/null
drive wait-main 30000 >/dev/null || fail "a start right after closing was dropped"
expect_page Home
# A plain start stays on the home page.
sleep 2
[ "$(drive page)" = Home ] || fail "a plain start left the home page: $(drive page)"
use_browser "$work/browser.sh"
drive post-nav 1120 >/dev/null
opened=$(opened_page)
[ "$opened" = 'https://downloads.example.net/download.html?from=Veltrane' ] || fail "Update opened '$opened'"
stop_app

# The weekly task's start scans at once.
start_app /scan
# A loaded machine may show the window only once the scan has ended.
for _ in $(seq 120); do
    case $(drive page) in Scan | ScanResult) break ;; esac
    drive no-box 250 >/dev/null || break
done
case $(drive page) in Scan | ScanResult | Home) ;; *) fail "the weekly start showed page $(drive page)" ;; esac
drive wait-page ScanResult 300000 >/dev/null || {
    expect_box 1 "$no_errors"
    expect_page Home
}
stop_app

echo "screenshots in $shots"
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
