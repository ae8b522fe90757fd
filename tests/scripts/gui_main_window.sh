#!/usr/bin/env bash
# Starts Veltrane.exe under Wine and drives it from outside (gui_driver.exe):
# splash, home page, page switching, single instance, options written at
# exit in the user's data folder (nothing beside the program), and the user's
# weekly and logon tasks. Screenshots of every page go to
# <build>/artifacts/screenshots.
set -u
build=$(cd "$1" && pwd)
run=$build/wine-run.sh
driver=$build/bin/gui_driver.exe
source "$(dirname "$0")/prerequisites.bash"
require_file "$build/bin/Veltrane.exe" "$driver"
require_imagemagick_import

work=$build/gui-main-window
shots=$build/artifacts/screenshots
rm -rf "$work"
mkdir -p "$work" "$shots"
cp "$build/bin/Veltrane.exe" "$work/"
# A prefix of its own: the first start finds no settings in the user's data folder.
export VELTRANE_WINEPREFIX=$work/prefix
data=$VELTRANE_WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Veltrane
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
drive() { "$run" "$driver" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
app_pid=
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        drive close >/dev/null
        sleep 2
        kill "$app_pid" 2>/dev/null
    fi
}
trap cleanup EXIT

sid=$(drive user-sid) || fail "no user SID"
weekly_task="Veltrane\\Weekly Scan $sid"
logon_task="Veltrane\\Start at Logon $sid"
drive watch-splash 60000 >"$work/splash.txt" &
watcher=$!
for _ in $(seq 200); do grep -q watching "$work/splash.txt" 2>/dev/null && break; sleep 0.1; done

"$run" "$work/Veltrane.exe" >/dev/null 2>&1 &
app_pid=$!
wait "$watcher" || fail "splash: $(tr -d '\r' <"$work/splash.txt" | tail -n 1)"
tr -d '\r' <"$work/splash.txt" | grep splash
drive wait-main 30000 || fail "main window did not show"
[ "$(drive page)" = Home ] || fail "first page is not Home"

display=$(cat "$build/.xvfb.display")
shoot() {
    drive park-mouse >/dev/null
    sleep 0.7
    local geometry
    geometry=$(drive rect)
    DISPLAY=$display import -window root -crop "$geometry" +repage "$shots/$1.png" || fail "screenshot $1"
}
expect_page() {
    local page
    page=$(drive page)
    [ "$page" = "$1" ] || fail "expected page $1, got '$page'"
}

shoot page0-home
drive click 1002 >/dev/null
expect_page Rescue
shoot page5-rescue
drive click 1003 >/dev/null
expect_page General
shoot page6-settings
drive click 1001 >/dev/null
expect_page Home
# The pages that only the program's own flow reaches, shown by index.
index=1
for name in Scan ScanResult Fix FixResult; do
    drive show-page $index >/dev/null || fail "show-page $index"
    expect_page $name
    shoot "page$index-$(echo $name | tr '[:upper:]' '[:lower:]')"
    index=$((index + 1))
done
drive show-page 0 >/dev/null

# Dragging: not from the 4-pixel border nor a corner square, but from the middle.
moved=$(drive drag 2 300 40 30)
[ "$moved" = "moved 0 0" ] || fail "drag from the border: $moved"
moved=$(drive drag 5 5 40 30)
[ "$moved" = "moved 0 0" ] || fail "drag from a corner square: $moved"
moved=$(drive drag 100 450 40 30)
[ "$moved" = "moved 40 30" ] || fail "drag from the surface: $moved"

# A second copy ends at once and brings the first one back.
drive click 1118 >/dev/null
sleep 0.5
case $(drive state) in *iconic=1*) ;; *) fail "button 1118 did not minimise" ;; esac
start=$(date +%s)
timeout 60 "$run" "$work/Veltrane.exe" >/dev/null 2>&1 || fail "second copy did not end cleanly"
elapsed=$(( $(date +%s) - start ))
[ "$elapsed" -lt 20 ] || fail "second copy took ${elapsed}s"
sleep 0.5
state=$(drive state)
echo "after second start: $state"
case $state in *iconic=0*) ;; *) fail "first copy still minimised: $state" ;; esac
case $state in *foreground=1*) ;; *) fail "first copy not in the foreground: $state" ;; esac

drive click 1117 >/dev/null
drive wait-gone 30000 || fail "button 1117 did not close the main window"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$app_pid" 2>/dev/null && fail "process did not end"
app_pid=

ini=$data/Veltrane.ini
if [ -f "$ini" ]; then
    tr -d '\r' <"$ini" >"$work/ini.txt"
    for line in '[Options]' 'AutoRepair=0' 'Startup=0' 'Schedule Task=0'; do
        grep -qxF "$line" "$work/ini.txt" || fail "Veltrane.ini lacks $line"
    done
else
    fail "Veltrane.ini not written"
fi

task=$(drive task "$weekly_task") || fail "task: $task"
echo "$task"
case $task in *'<Description>Run Veltrane at Scheduled Time.</Description>'*) ;; *) fail "task description" ;; esac
drive task "$logon_task" >/dev/null && fail "a logon task was registered unasked"

# A later start on the user's settings: AutoRepair is kept, and with
# "Schedule Task" 0 no task is registered anew. Startup follows the logon
# task (absent), whatever the file says.
drive delete-task "$weekly_task" >/dev/null
printf '[Options]\r\nAutoRepair=1\r\nStartup=1\r\nSchedule Task=0\r\n' >"$ini"
"$run" "$work/Veltrane.exe" >/dev/null 2>&1 &
app_pid=$!
drive wait-main 30000 || fail "main window did not show on the second run"
drive click 1003 >/dev/null
[ "$(drive checked 1008)" = 1 ] || fail "AutoRepair=1 not shown on the settings page"
drive click 1117 >/dev/null
drive wait-gone 30000 || fail "second run did not close"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
app_pid=
tr -d '\r' <"$ini" >"$work/ini.txt"
for line in 'AutoRepair=1' 'Startup=0' 'Schedule Task=0'; do
    grep -qxF "$line" "$work/ini.txt" || fail "second run: Veltrane.ini lacks $line"
done
drive task "$weekly_task" >/dev/null && fail "a task was registered although Schedule Task was 0"

# An older version's traces move over once: its Run value becomes the logon
# task and is deleted, its Task Scheduler 1.0 task gives way to the 2.0 one.
runkey='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
"$run" reg add "$runkey" /v Veltrane /d 'C:\Old\Veltrane.exe' /f >/dev/null 2>&1
drive plant-legacy-task "Veltrane Schedule" >/dev/null || fail "could not plant a 1.0 task"
"$run" "$work/Veltrane.exe" >/dev/null 2>&1 &
app_pid=$!
drive wait-main 30000 || fail "main window did not show on the third run"
drive click 1003 >/dev/null
[ "$(drive checked 1108)" = 1 ] || fail "the moved logon task is not shown on the settings page"
[ "$(drive checked 1181)" = 1 ] || fail "the moved weekly task is not shown on the settings page"
drive click 1117 >/dev/null
drive wait-gone 30000 || fail "third run did not close"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
app_pid=
"$run" reg query "$runkey" /v Veltrane >/dev/null 2>&1 && fail "the Run value was not deleted"
drive task "$logon_task" >/dev/null || fail "the Run value did not become the logon task"
drive legacy-task "Veltrane Schedule" >/dev/null && fail "the 1.0 task was not deleted"
task=$(drive task "$weekly_task") || fail "the 1.0 task was not replaced: $task"
grep -qxF 'Startup=1' <(tr -d '\r' <"$ini") || fail "third run: Veltrane.ini lacks Startup=1"

# Nothing was ever written beside the program.
extra=$(ls -A "$work" | grep -vx 'Veltrane.exe\|prefix\|prefix.lock\|splash.txt\|ini.txt')
[ -z "$extra" ] && [ -f "$ini" ] || fail "written beside the program: $extra"

# /unregister removes both tasks, without a window, exit 0.
"$run" "$work/Veltrane.exe" /unregister >/dev/null 2>&1 || fail "/unregister failed"
drive task "$weekly_task" >/dev/null && fail "/unregister left the weekly task"
drive task "$logon_task" >/dev/null && fail "/unregister left the logon task"

echo "screenshots in $shots"
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
