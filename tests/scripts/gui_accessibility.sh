#!/usr/bin/env bash
# What a screen reader hears: on every page, every control that shows
# something has a name, read as a screen reader reads it (the control's client
# object through oleacc; Wine reports every role as "client", so the names are
# what is checked). The words drawn in the home page's pictures, the review
# list and its details box, each figure with its group. The About box opens
# from the settings page by the keyboard and from the system menu, and shows
# the version, the licence and the third-party notices.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
source "$here/gui_common.bash"
setup_cycle "$1" gui-accessibility
source "$here/prerequisites.bash"
require_file "$build/bin/Veltrane.exe" "$build/bin/gui_driver.exe"

# names PAGE_LABEL [about]: every shown control named; the list kept in $work/names-PAGE_LABEL.txt.
names() {
    drive names ${2:-} >"$work/names-$1.txt" ||
        fail "$1: controls without a name: $(awk -F'\t' 'NF == 3 && $3 == "" {printf "%s %s; ", $1, $2}' "$work/names-$1.txt")"
}
# expect_name PAGE_LABEL ID NAME: the control ID is read as NAME.
expect_name() {
    local got
    # The page's control of that id (listed after the main window's own).
    got=$(awk -F'\t' -v id="$2" '$1 == id {name = $3} END {print name}' "$work/names-$1.txt")
    [ "$got" = "$3" ] || fail "$1: control $2 is read as '$got', expected '$3'"
}

python3 - "$work/plant.reg" <<'PY'
import sys
lines = ["REGEDIT4", "", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Help]"]
lines += ['"gone%02d.hlp"="C:\\\\nowhere\\\\help%02d"' % (i, i) for i in range(12)]
open(sys.argv[1], "w").write("\r\n".join(lines + [""]))
PY
"$run" regedit /s "$(win_path "$work/plant.reg")" >/dev/null 2>&1 || fail "planting"
gui_setup "access-"
start_app
expect_page Home

names home
expect_name home 1250 "Welcome to Veltrane. Keep your Windows registry clean, safe and fast."
expect_name home 1251 "A backup is made before every repair. Restore any backup from the Rescue page. Scheduled weekly scan keeps you up to date."
expect_name home 1001 "Start Scan"
expect_name home 1117 "Close"

drive post-click 1001 >/dev/null
expect_page ScanResult 240000
names results
total=$(drive text 1075)
[ "${total:-0}" -ge 12 ] || fail "the scan found ${total:-nothing}, expected the 12 planted findings at least"
expect_name results 1075 "Total Errors Found: $total"
expect_name results 1062 "Registry Errors Scan: $(drive text 1062)"
expect_name results 1063 "User Related Errors: $(drive text 1063)"
expect_name results 1064 "Other Related Errors: $(drive text 1064)"

for page in 1:scan:Scan 3:fix:Fix 4:fixresult:FixResult 5:rescue:Rescue 6:settings:General; do
    drive show-page "${page%%:*}" >/dev/null || fail "show-page ${page%%:*}"
    expect_page "${page##*:}"
    label=${page#*:} label=${label%:*}
    names "$label"
done
# A group not counted yet is read by its caption alone.
count=$(drive text 1062 Scan)
expect_name scan 1062 "Registry Errors Scan${count:+: $count}"
expect_name rescue 1013 "Backups"
expect_name settings 1216 "Ignored items"

drive show-page 2 >/dev/null
expect_page ScanResult
drive click 1214 >/dev/null
expect_page Review
names review
expect_name review 1210 "Findings"
expect_name review 1241 "Details of the highlighted finding"

# The About box by the keyboard: Tab to its button on the settings page, Enter; Esc closes it.
drive show-page 6 >/dev/null
expect_page General
for _ in $(seq 30); do
    case $(drive focus) in "1220 "*) break ;; esac
    drive key 0x09 >/dev/null
done
[ "$(drive focus)" = "1220 About Veltrane..." ] || fail "Tab never reached the About button: $(drive focus)"
drive key 0x0D >/dev/null
drive about-shown 10000 || fail "Enter on the About button showed no About box"
names about about
expect_name about 1264 "Third-party notices"
version=$(drive about-text 1261)
[[ "$version" =~ ^Version\ [0-9]+\.[0-9]+ ]] || fail "the About box's version line: '$version'"
drive about-text 1262 | grep -q "MIT License" || fail "the About box names no licence"
notices=$(drive about-text 1264)
for library in zlib minizip winpthreads "Jean-loup Gailly" "mingw-w64 project"; do
    grep -q "$library" <<<"$notices" || fail "the third-party notices do not mention $library"
done
drive about-key 0x1B >/dev/null
drive about-shown 300 && sleep 2
drive about-shown 300 && fail "Esc left the About box open"
# And from the window's system menu.
drive about-menu >/dev/null || fail "choosing the system menu's About command"
drive about-shown 10000 || fail "the system menu's About item showed no About box"
shoot_screen about
drive about-key 0x0D >/dev/null
sleep 1
drive about-shown 300 && fail "Enter left the About box open"
stop_app
[ "$failures" = 0 ] && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
