#!/usr/bin/env bash
# The main window resized and maximised, in a throwaway prefix: its edges
# and corners answer as a sizing frame and size it; it is never made
# smaller than designed; the title buttons keep to the top right;
# maximised (through the system menu's command, the title button, a double
# click on the title or Win+Up) it covers the work area with square corners
# and the review list grows both ways, shows many more rows, every column
# (the group too) and gives its wide columns the room left, with the page's buttons inside the page and clear
# of the list; restored, the designed size and the rounded corners come
# back; a maximised window is not dragged; the skin's logo is not
# stretched. Screenshots
# <build>/artifacts/screenshots/resize-review.png and resize-review-maximized.png.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fix_cycle_common.bash"
setup_cycle "$1" gui-resize
source "$here/prerequisites.bash"
source "$here/gui_common.bash"
gui_setup resize-
require_file "$app/Veltrane.exe" "$driver"
require_imagemagick_import

# Enough findings to fill a maximised list: help files that do not exist.
python3 - "$work/plant.reg" <<'PY'
import sys
lines = ["REGEDIT4", "", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Help]"]
lines += ['"gone%02d.hlp"="C:\\\\nowhere\\\\help%02d"' % (i, i) for i in range(80)]
open(sys.argv[1], "w").write("\r\n".join(lines + [""]))
PY
"$run" regedit /s "$(win_path "$work/plant.reg")" >/dev/null 2>&1 || fail "planting"
# Wine leaves a maximised window's size to the window manager, and the test
# display has none: its windows are placed by Wine itself.
"$run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || fail "setting Wine's X11 driver"

size_of() { echo "${1%%+*}"; }
# wait_zoomed 0|1: the window's state becomes that (maximised or not).
wait_zoomed() {
    local _
    for _ in $(seq 40); do
        case $(drive shape) in "zoomed=$1 "*) return 0 ;; esac
        sleep 0.25
    done
    fail "zoomed never became $1: $(drive shape)"
    return 1
}
# The right edge of a control's screen rectangle ("X Y W H").
right_of() { set -- $1; echo $(($1 + $3)); }
bottom_of() { set -- $1; echo $(($2 + $4)); }

start_app
expect_page Home
designed=$(drive rect)
designed_size=$(size_of "$designed")
width=${designed_size%x*} height=${designed_size#*x}
echo "designed $designed"

# The review page at the designed size.
drive post-click 1001 >/dev/null
expect_page ScanResult 240000
drive click 1214 >/dev/null
expect_page Review
list=$(drive screen-rect 1210)
rows=$(drive rows-per-page 1210)
problem=$(drive column-width 1210 0)
points=$(drive column-width 1210 2)
location=$(drive column-width 1210 1)
group=$(drive column-width 1210 3)
echo "designed list $list, $rows rows, columns $problem $location $points $group"

# The edges and corners size the window; inside them it is the window's own;
# a window made larger by its corner is painted whole (compared by pixels).
for probe in "1 200 left" "$((width - 2)) 200 right" "300 1 top" "300 $((height - 2)) bottom" \
    "2 2 top-left" "$((width - 3)) 1 top-right" "1 $((height - 3)) bottom-left" \
    "$((width - 2)) $((height - 2)) bottom-right" "300 150 client"; do
    set -- $probe
    got=$(drive hit "$1" "$2")
    [ "$got" = "$3" ] || fail "a press at $1,$2 would size '$got', expected $3"
done

# Dragged by the frame: the bottom-right corner grows the window, the left
# edge makes it narrower, but not below the designed width.
got=$(drive size-drag $((width - 2)) $((height - 2)) 100 60)
[ "$(size_of "$got")" = "$((width + 100))x$((height + 60))" ] || fail "the corner sized the window to $got"
# Everything the larger window shows is painted at once: the picture after
# the drag is the one after a minimise and restore, which paints it all again.
sleep 1
shoot dragged
drive minimize >/dev/null
sleep 1
drive restore >/dev/null
sleep 1
[ "$(size_of "$(drive rect)")" = "$((width + 100))x$((height + 60))" ] || fail "restored to $(drive rect)"
shoot dragged-repainted
stale=$(compare -metric AE -fuzz 4% "$shots/resize-dragged.png" "$shots/resize-dragged-repainted.png" null: 2>&1)
echo "pixels that differ from a full repaint after the drag: $stale"
[ "${stale%%.*}" -lt 500 ] 2>/dev/null || fail "after the drag $stale pixels were not painted as after a full repaint"
got=$(drive size-drag 1 200 200 0)
got_width=${got%%x*}
[ "$got_width" -ge "$width" ] && [ "$got_width" -le $((width + 1)) ] || fail "the left edge sized the window to $got"
drive resize "$width" "$height" >/dev/null

# Never smaller than designed, either way; larger is taken as asked, and
# the title buttons (help, minimise, maximise, close) keep their distance
# from the right edge.
close_right=$(right_of "$(drive screen-rect 1117)")
got=$(drive resize 300 200)
[ "$(size_of "$got")" = "$designed_size" ] || fail "made smaller than designed: $got"
got=$(drive resize "$((width + 20))" 200)
[ "$(size_of "$got")" = "$((width + 20))x$height" ] || fail "made lower than designed: $got"
got=$(drive resize "$((width + 150))" "$((height + 90))")
[ "$(size_of "$got")" = "$((width + 150))x$((height + 90))" ] || fail "not made larger: $got"
for id in 1025 1118 1119 1117; do
    [ "$(drive visible "$id")" = 1 ] || fail "title button $id hidden"
done
moved=$(( $(right_of "$(drive screen-rect 1117)") - close_right ))
[ "$moved" = 150 ] || fail "the close button moved by $moved with the window 150 wider"
drive resize "$width" "$height" >/dev/null
widths="$(drive column-width 1210 0) $(drive column-width 1210 1) $(drive column-width 1210 2)"
[ "$widths" = "$problem $location $points" ] || fail "back at the designed size the columns are $widths wide"

shoot review
# Maximised through the system menu's command: the work area, square corners.
drive maximize >/dev/null || fail "maximize"
wait_zoomed 1
[ "$(drive rect)" = "$(drive work-area)" ] || fail "maximised to $(drive rect), the work area is $(drive work-area)"
[ "$(drive shape)" = "zoomed=1 shaped=0" ] || fail "maximised: $(drive shape)"
[ "$(drive name 1119 main)" = Restore ] || fail "the maximise button says '$(drive name 1119 main)' when maximised"
big=$(drive screen-rect 1210)
set -- $list
set -- "$3" "$4" $big
[ "$5" -ge $(($1 + 400)) ] && [ "$6" -ge $(($2 * 2)) ] || fail "the maximised list is only $big (designed $list)"
big_rows=$(drive rows-per-page 1210)
[ "$big_rows" -ge $((rows * 2)) ] || fail "the maximised list shows $big_rows rows (designed $rows)"
widths="$(drive column-width 1210 0) $(drive column-width 1210 1) $(drive column-width 1210 2) $(drive column-width 1210 3)"
set -- $widths
list_width=$(echo "$big" | cut -d' ' -f3)
[ "$1" -gt "$problem" ] && [ "$2" -gt $((location + 50)) ] && [ "$3" -gt $((points + 50)) ] && [ "$4" = "$group" ] ||
    fail "the wide columns did not take the room: $widths (designed $problem $location $points $group)"
# Every column, the group too, shows in the maximised list.
[ $(($1 + $2 + $3 + $4)) -le "$list_width" ] || fail "the columns ($widths) are wider than the maximised list ($list_width)"
# The page's buttons and texts below the list stay inside the page.
page=$(drive page-rect)
list_bottom=$(bottom_of "$big")
for id in 1241 1215 1242 1243 1211 1212 1213 1001; do
    r=$(drive screen-rect "$id")
    set -- $r
    top=$2
    set -- $page
    [ "$top" -ge "$list_bottom" ] || fail "control $id ($r) overlaps the list ($big)"
    [ "$(right_of "$r")" -le $(($1 + $3)) ] && [ "$(bottom_of "$r")" -le $(($2 + $4)) ] ||
        fail "control $id ($r) is outside the page ($page)"
done
shoot review-maximized
# The skin's fixed pieces are not stretched: the logo is the same, pixel
# for pixel; the corners are squared over, not left in the key colour.
for shot in review review-maximized; do
    convert "$shots/resize-$shot.png" -crop 180x85+10+10 +repage "$work/logo-$shot.png" || fail "cropping $shot"
done
differ=$(compare -metric AE "$work/logo-review.png" "$work/logo-review-maximized.png" null: 2>&1)
[ "$differ" = 0 ] || fail "the logo changed when maximised: $differ pixels differ"
maximized_shot=$shots/resize-review-maximized.png
read -r shot_width shot_height < <(identify -format '%w %h' "$maximized_shot")
corners=
for at in 0+0 $((shot_width - 1))+0 0+$((shot_height - 1)) $((shot_width - 1))+$((shot_height - 1)); do
    corners="$corners $(convert "$maximized_shot" -crop "1x1+$at" +repage -format '%[hex:p{0,0}]' info:)"
done
case "$corners " in *" FF00FF "* | *" FF00FFFF "*) fail "key-coloured corners when maximised:$corners" ;; esac
# A maximised window stays where it is when the title is dragged.
[ "$(drive drag 300 20 60 40)" = "moved 0 0" ] || fail "a drag moved the maximised window"

# Restored: the designed size and everything in it, rounded corners again.
drive restore >/dev/null || fail "restore"
wait_zoomed 0
[ "$(size_of "$(drive rect)")" = "$designed_size" ] || fail "restored to $(drive rect), designed $designed"
[ "$(drive shape)" = "zoomed=0 shaped=1" ] || fail "restored: $(drive shape)"
[ "$(drive screen-rect 1210 | cut -d' ' -f3-)" = "$(echo "$list" | cut -d' ' -f3-)" ] ||
    fail "the restored list is $(drive screen-rect 1210), designed $list"
[ "$(drive rows-per-page 1210)" = "$rows" ] || fail "the restored list shows $(drive rows-per-page 1210) rows"
widths="$(drive column-width 1210 0) $(drive column-width 1210 1) $(drive column-width 1210 2)"
[ "$widths" = "$problem $location $points" ] || fail "the columns came back $widths wide"

# The title button and a double click on the title do the same.
drive click 1119 >/dev/null
wait_zoomed 1
drive click 1119 >/dev/null
wait_zoomed 0
[ "$(drive name 1119 main)" = Maximize ] || fail "the restored maximise button says '$(drive name 1119 main)'"
drive double-click 300 20 >/dev/null
wait_zoomed 1
drive double-click 300 20 >/dev/null
wait_zoomed 0
# Win+Up maximises, Win+Down restores.
drive key 38 win >/dev/null
wait_zoomed 1
drive key 40 win >/dev/null
wait_zoomed 0
# Below the title, a double click maximises nothing.
drive double-click 300 $((height / 2)) >/dev/null
sleep 0.5
[ "$(drive shape)" = "zoomed=0 shaped=1" ] || fail "a double click on the page area: $(drive shape)"

stop_app
app_pid=

echo "screenshots in $shots"
[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))
