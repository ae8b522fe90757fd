#!/usr/bin/env bash
# The window at 96 and 144 DPI, a prefix each (Wine reads the DPI from
# HKCU\Control Panel\Desktop\LogPixels when a process starts, so setting it
# before the program starts is enough): at 144 the window is half as large
# again, its pictures are the 150 % ones, the title buttons lie inside the
# window and the page inside the skin's white area. A DPI change (the driver
# sends WM_DPICHANGED) swaps the pictures for the 200 % ones and enlarges the
# fonts. Screenshots of every page after a scan of planted findings go to
# <build>/artifacts/screenshots as dpi100-<page>.png and dpi150-<page>.png,
# the review page maximised as dpi100/150-review-maximized.png (and the
# rescue page after the change as dpi200-changed-rescue.png).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
source "$here/gui_common.bash"
setup_cycle "$1" gui-dpi
source "$here/prerequisites.bash"
require_file "$build/bin/Veltrane.exe" "$build/bin/gui_driver.exe"
require_imagemagick_import
require_program compare "ImageMagick's compare"
require_program convert "ImageMagick's convert"

# Sizes at 100 %: the window, the close button, the settings button, the
# home banner; the skin's white area (x0 y0 x1 y1 of 683 x 499).
window_w=683 window_h=499
white_area='198 107 669 485'

# scaled N PERCENT: N at that scale, as make-images.sh rounds it.
scaled() { echo $(( ($1 * $2 + 50) / 100 )); }

# expect_size ID [PAGE] WIDTH HEIGHT WHAT: the control has that size, asked
# again for a while (the pictures of a DPI change follow on a posted message).
expect_size() {
    local id=$1 page=$2 want="$3 $4" got= _
    for _ in $(seq 40); do
        got=$(drive control-rect "$id" $page | cut -d' ' -f3-)
        [ "$got" = "$want" ] && return
        sleep 0.25
    done
    fail "$5: $got, expected $want"
}

# ink_height ID: the height of what the visible page's control shows (its
# text), from the screen: its rectangle cut out, the white around trimmed.
ink_height() {
    local at origin x y w h
    at=$(drive rect) origin=${at#*+}
    read -r x y w h <<<"$(drive control-rect "$1")"
    DISPLAY=$display import -window root -crop "${w}x${h}+$((${origin%+*} + x))+$((${origin#*+} + y))" +repage \
        "$work/ink.png" && convert "$work/ink.png" -fuzz 20% -trim -format %h info:
}

# run_at DPI PERCENT: one start of the program at that DPI, its checks and screenshots.
run_at() {
    local dpi=$1 percent=$2 images=$here/../../res/images
    [ "$percent" = 100 ] || images=$images/$percent
    export VELTRANE_WINEPREFIX=$work/prefix$dpi
    "$run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
        fail "LogPixels $dpi not set"
    # Findings to show (help files that do not exist), and a window that
    # maximises without a window manager (see gui_resize.sh).
    "$run" regedit /s "$(win_path "$work/plant.reg")" >/dev/null 2>&1 || fail "planting at $dpi DPI"
    "$run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
        fail "setting Wine's X11 driver"
    gui_setup "dpi$percent-"
    start_app
    expect_page Home

    local rect w h
    rect=$(drive rect) && w=${rect%%x*} && h=${rect#*x} && h=${h%%+*}
    echo "at $dpi DPI: window $rect"
    # The dialog units follow the font, whose widths do not scale exactly.
    local want_w want_h
    want_w=$(scaled $window_w "$percent") want_h=$(scaled $window_h "$percent")
    [ "$w" -ge $((want_w * 95 / 100)) ] && [ "$w" -le $((want_w * 108 / 100)) ] &&
        [ "$h" -ge $((want_h * 95 / 100)) ] && [ "$h" -le $((want_h * 108 / 100)) ] ||
        fail "window $w x $h at $dpi DPI, expected about $want_w x $want_h"

    # The pictures at this scale: the buttons and the banner take their size.
    expect_size 1117 '' "$(scaled 30 "$percent")" "$(scaled 26 "$percent")" "close button"
    expect_size 1003 '' "$(scaled 177 "$percent")" "$(scaled 100 "$percent")" "settings button"
    expect_size 1250 Home "$(scaled 472 "$percent")" "$(scaled 70 "$percent")" "home banner"
    # What the screen shows of the settings button (neither hovered nor
    # selected) is that scale's picture itself.
    drive park-mouse >/dev/null
    sleep 0.5
    local x y bw bh origin=${rect#*+} differ
    read -r x y bw bh <<<"$(drive control-rect 1003)"
    DISPLAY=$display import -window root -crop "${bw}x${bh}+$((${origin%+*} + x))+$((${origin#*+} + y))" +repage \
        "$work/nav$percent.png"
    differ=$(compare -metric AE -fuzz 3% "$work/nav$percent.png" "$images/nav_settings.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "the settings button at $dpi DPI differs from its $percent % picture in $differ pixels"

    # The title buttons inside the window, the page inside the skin's white area.
    local id
    for id in 1117 1118; do
        read -r x y bw bh <<<"$(drive control-rect $id)"
        [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + bw)) -le "$w" ] && [ $((y + bh)) -le "$h" ] ||
            fail "title button $id at $x,$y ${bw}x$bh outside the $w x $h window"
    done
    local px py pw ph x0 y0 x1 y1
    read -r px py pw ph <<<"$(drive page-rect)"
    px=$((px - ${origin%+*})) py=$((py - ${origin#*+}))
    read -r x0 y0 x1 y1 <<<"$white_area"
    # The template's frame reaches a pixel into the white area's edge at 100 %.
    local slack=$((percent / 50))
    [ $(((px + slack) * window_w)) -ge $((x0 * w)) ] && [ $(((py + slack) * window_h)) -ge $((y0 * h)) ] &&
        [ $(((px + pw - slack) * window_w)) -le $(((x1 + 1) * w)) ] &&
        [ $(((py + ph - slack) * window_h)) -le $(((y1 + 1) * h)) ] ||
        fail "page at $px,$py ${pw}x$ph leaves the skin's white area at $dpi DPI"

    # A scan, so that the pages show findings; then every page, shown by index.
    shoot home
    drive post-click 1001 >/dev/null
    expect_page ScanResult 240000
    local page
    for page in 1:scan:Scan 2:scanresult:ScanResult 3:fix:Fix 4:fixresult:FixResult 5:rescue:Rescue \
        6:settings:General; do
        drive show-page "${page%%:*}" >/dev/null || fail "show-page ${page%%:*}"
        expect_page "${page##*:}"
        page=${page#*:}
        shoot "${page%:*}"
    done
    # The review page the way a user opens it, which fills its list.
    drive show-page 2 >/dev/null || fail "show-page 2"
    expect_page ScanResult
    drive click 1214 >/dev/null
    expect_page Review
    shoot review
    # Its rows show at once, with no repaint asked for: the middle half of
    # the list holds text (dark pixels), not a blank page.
    local lx ly lw lh dark
    read -r lx ly lw lh <<<"$(drive control-rect 1210)"
    DISPLAY=$display import -window root \
        -crop "$((lw * 3 / 4))x$((lh / 2))+$((${origin%+*} + lx + 4))+$((${origin#*+} + ly + lh / 4))" +repage \
        "$work/rows.png" || fail "copying the review list"
    dark=$(convert "$work/rows.png" -colorspace Gray -threshold 50% -format '%[fx:round((1-mean)*w*h)]' info:)
    echo "review list at $dpi DPI: $dark dark pixels"
    [ "${dark:-0}" -ge 300 ] || fail "the review list shows no rows when the page opens at $dpi DPI (${dark:-no} dark pixels)"
    # The review page maximised: the list takes the screen's room.
    local rows
    drive maximize >/dev/null || fail "maximize at $dpi DPI"
    for _ in $(seq 40); do
        case $(drive shape) in "zoomed=1 "*) break ;; esac
        sleep 0.25
    done
    sleep 1
    rows=$(drive rows-per-page 1210)
    echo "review list maximised at $dpi DPI: $rows rows"
    [ "${rows:-0}" -ge 20 ] || fail "the maximised review list shows ${rows:-no} rows at $dpi DPI"
    shoot review-maximized
    drive restore >/dev/null || fail "restore at $dpi DPI"
    for _ in $(seq 40); do
        case $(drive shape) in "zoomed=0 "*) break ;; esac
        sleep 0.25
    done

    if [ "$percent" = 150 ]; then
        # Moved to a monitor at 200 %: the pictures and fonts follow.
        drive show-page 5 >/dev/null
        expect_page Rescue
        local before after
        before=$(ink_height 1173)
        drive dpi-change 192 $((w * 4 / 3)) $((h * 4 / 3)) >/dev/null || fail "the window did not take the suggested size"
        expect_size 1117 '' 60 52 "close button at 200 %"
        expect_size 1003 '' 354 200 "settings button at 200 %"
        expect_size 1250 Home 944 140 "home banner at 200 %"
        # The page paints again once the window has handled the change.
        local _
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            after=$(ink_height 1173)
            [ -n "$before" ] && [ -n "$after" ] && [ "$after" -gt $((before * 6 / 5)) ] && break
            sleep 0.5
        done
        echo "rescue title's text: $before pixels high at 150 %, $after at 200 %"
        shot_prefix=dpi200-changed-
        shoot rescue
        [ -n "$before" ] && [ -n "$after" ] && [ "$after" -gt $((before * 6 / 5)) ] ||
            fail "the page title's font did not grow: $before, then $after pixels"
    fi
    stop_app
}

python3 - "$work/plant.reg" <<'PY'
import sys
lines = ["REGEDIT4", "", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Help]"]
lines += ['"gone%02d.hlp"="C:\\\\nowhere\\\\help%02d"' % (i, i) for i in range(80)]
open(sys.argv[1], "w").write("\r\n".join(lines + [""]))
PY
run_at 96 100
run_at 144 150
[ "$failures" = 0 ] && echo "PASS" || { echo "$failures failure(s)"; exit 1; }
