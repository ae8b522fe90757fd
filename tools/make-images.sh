#!/usr/bin/env bash
# Draws the program's pictures (res/images) with ImageMagick. The committed
# files are what the build uses; run this after changing a picture here.
# Sizes follow the dialog templates at 7 x 14 pixel dialog base units
# (Verdana 9 at 96 DPI): 1 dialog unit is 1.75 pixels both ways.
# Every picture is drawn at 100, 125, 150 and 200 % (res/images, then
# res/images/125, /150, /200): each coordinate, size, radius, stroke and font
# size below is written for 100 % and scaled by S (or n) from one factor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
images=$root/res/images
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Palette: dark frame, blue accent (the page titles' colour), green action.
frame='#37362E' frame_dark='#2A2923' frame_light='#4A493F'
accent='#1481AC' accent_dark='#0D5F80' accent_light='#3FA9D4'
green='#3DAE5C' green_dark='#2A8745' ink='#333333' paper='#FFFFFF' mist='#EEF3F6'
key='#FF00FF'
bold=DejaVu-Sans-Bold regular=DejaVu-Sans

img() {
    local name=$1
    shift
    convert "$@" -alpha off -type TrueColor -define png:exclude-chunks=date,time "PNG24:$out/$name"
}

# S TEXT: every number in TEXT (a geometry or a drawing) scaled to $scale %;
# whole numbers stay whole. n NUMBER: one number scaled.
S() {
    if [ "$scale" = 100 ]; then printf '%s' "$*"; return; fi
    awk -v s="$scale" -v t="$*" 'BEGIN {
        out = ""
        while (match(t, /[0-9]+(\.[0-9]+)?/)) {
            num = substr(t, RSTART, RLENGTH); v = num * s / 100
            out = out substr(t, 1, RSTART - 1) (index(num, ".") ? sprintf("%.2f", v) : sprintf("%d", v + 0.5))
            t = substr(t, RSTART + RLENGTH)
        }
        printf "%s", out t
    }'
}
n() { S "$1"; }

draw_pictures() {
out=$images${1:+/$1}
mkdir -p "$out"

# Main window skin 683 x 499. Its corners are cut to a radius of 8 pixels
# in pure key colour, inside the 8 x 8 squares the program looks at.
W=$(n 683) H=$(n 499)
img skin.png -size ${W}x${H} xc:"$frame" \
    \( -size $(S ${W}x99) gradient:"$accent"-"$accent_dark" \) -geometry +0+0 -composite \
    -fill "$accent" -draw "rectangle 0,0 $((W - 1)),$(n 38)" \
    -fill "$frame" -draw "rectangle 0,$(n 99) $((W - 1)),$(n 101)" \
    -fill white -font $bold -pointsize $(n 30) -annotate $(S +26+58) 'Veltrane' \
    -fill '#CDE9F5' -font $regular -pointsize $(n 13) -annotate $(S +28+82) 'Registry Cleaner' \
    -fill "$frame_light" -draw "$(S rectangle 196,105 671,487)" \
    -fill "$paper" -draw "$(S rectangle 198,107 669,485)" \
    -fill "$frame_light" -draw "$(S line 12,104 186,104)"
rounded "$out/skin.png" $W $H $(n 8)

# Navigation buttons 177 x 100: icon and label drawn in, hover lit up.
nav() {
    local name=$1 label=$2 glyph=$3
    img "$name.png" -size $(S 177x100) xc:"$frame" \
        -fill "$frame_dark" -draw "$(S roundrectangle 2,3 174,96 8,8)" \
        -fill "$accent" -draw "$(S circle 40,50 40,28)" \
        -fill white -font $bold -pointsize $(n 24) -gravity NorthWest -annotate $(S +28+33) "$glyph" \
        -fill '#E6E4DA' -font $bold -pointsize $(n 13) -annotate $(S +74+40) "$label"
    img "${name}_hover.png" -size $(S 177x100) xc:"$frame" \
        -fill "$frame_light" -draw "$(S roundrectangle 2,3 174,96 8,8)" \
        -fill "$accent_light" -draw "$(S rectangle 2,14 5,85)" \
        -fill "$accent_light" -draw "$(S circle 40,50 40,28)" \
        -fill white -font $bold -pointsize $(n 24) -gravity NorthWest -annotate $(S +28+33) "$glyph" \
        -fill white -font $bold -pointsize $(n 13) -annotate $(S +74+40) "$label"
}
nav nav_home 'Scan & Fix' '✓'
nav nav_rescue 'Rescue' '↺'
nav nav_settings 'Settings' '⚙'

# Title buttons 60 x 24 on the header band.
pill() {
    local name=$1 label=$2 fill=$3 text=$4
    img "$name.png" -size $(S 60x24) xc:"$accent" \
        -fill "$fill" -draw "$(S roundrectangle 1,3 58,21 9,9)" \
        -fill "$text" -font $bold -pointsize $(n 10) -gravity center -annotate +0+0 "$label"
}
pill update Update "$accent_dark" white
pill update_hover Update white "$accent_dark"
pill help Help "$accent_dark" white
pill help_hover Help white "$accent_dark"

# Close, minimise, maximise and restore, 30 x 26.
glyph() {
    local name=$1 fill=$2 draw=$3
    img "$name.png" -size $(S 30x26) xc:"$accent" -fill "$fill" -draw "$(S roundrectangle 2,2 27,23 5,5)" \
        -stroke white -strokewidth $(n 2) -draw "$(S "$draw")"
}
glyph close "$accent_dark" "line 10,8 19,17 line 19,8 10,17"
glyph close_hover '#C8402E' "line 10,8 19,17 line 19,8 10,17"
glyph minimize "$accent_dark" "line 9,16 20,16"
glyph minimize_hover "$accent_light" "line 9,16 20,16"
glyph maximize "$accent_dark" "rectangle 9,7 20,17"
glyph maximize_hover "$accent_light" "rectangle 9,7 20,17"
glyph restore "$accent_dark" "rectangle 12,6 21,14 rectangle 8,10 17,18"
glyph restore_hover "$accent_light" "rectangle 12,6 21,14 rectangle 8,10 17,18"

# Page buttons 158 x 46 (caption drawn by the program).
img button.png -size $(S 158x46) xc:"$paper" \
    -fill '#C9D3DA' -draw "$(S roundrectangle 1,2 156,43 8,8)" \
    -fill "$mist" -draw "$(S roundrectangle 2,3 155,42 7,7)"
img button_hover.png -size $(S 158x46) xc:"$paper" \
    -fill "$accent_light" -draw "$(S roundrectangle 1,2 156,43 8,8)" \
    -fill '#F7FBFD' -draw "$(S roundrectangle 3,4 154,41 6,6)"

# "Fix Errors Now" 210 x 49.
img fix_now.png -size $(S 210x49) xc:"$paper" \
    -fill "$green_dark" -draw "$(S roundrectangle 1,2 208,46 9,9)" \
    -fill '#7FD69A' -draw "$(S roundrectangle 3,4 206,44 8,8)"
img fix_now_hover.png -size $(S 210x49) xc:"$paper" \
    -fill "$green_dark" -draw "$(S roundrectangle 1,2 208,46 9,9)" \
    -fill "$green" -draw "$(S roundrectangle 3,4 206,44 8,8)"

# Home page: the scan button 315 x 121, banner 472 x 70, panel 472 x 170.
home_scan() {
    local name=$1 top=$2 bottom=$3
    img "$name.png" -size $(S 315x121) xc:"$paper" \
        \( -size $(S 311x113) gradient:"$top"-"$bottom" \) -geometry $(S +2+4) -composite \
        +antialias -fill "$paper" -draw "$(S rectangle 0,0 314,3)" \
        -antialias -fill none -stroke "$accent_dark" -strokewidth $(n 2) -draw "$(S roundrectangle 2,4 312,116 12,12)" \
        -stroke white -strokewidth $(n 6) -draw "$(S circle 60,56 60,30)" -draw "$(S line 79,75 97,93)" \
        -stroke none -fill white -font $bold -pointsize $(n 22) -gravity NorthWest -annotate $(S +118+34) 'Start Scan' \
        -fill '#DDF1FA' -font $regular -pointsize $(n 12) -annotate $(S +120+68) 'Find and fix registry errors'
}
home_scan home_scan "$accent_light" "$accent"
home_scan home_scan_hover '#5CC0E6' "$accent_dark"
img home_banner.png -size $(S 472x70) xc:"$paper" \
    -fill "$accent" -font $bold -pointsize $(n 19) -annotate $(S +18+34) 'Welcome to Veltrane' \
    -fill "$ink" -font $regular -pointsize $(n 12) -annotate $(S +19+56) 'Keep your Windows registry clean, safe and fast.'
img home_panel.png -size $(S 472x170) xc:"$paper" \
    -fill "$mist" -draw "$(S roundrectangle 16,8 455,160 10,10)" \
    -fill "$green" -draw "$(S circle 42,42 42,33)" -draw "$(S circle 42,84 42,75)" -draw "$(S circle 42,126 42,117)" \
    -fill "$ink" -font $regular -pointsize $(n 13) \
    -annotate $(S +62+47) 'A backup is made before every repair' \
    -annotate $(S +62+89) 'Restore any backup from the Rescue page' \
    -annotate $(S +62+131) 'Scheduled weekly scan keeps you up to date'

# Splash 400 x 240: rounded corners in pure key colour.
img splash.png -size $(S 400x240) xc:"$accent_dark" \
    \( -size $(S 392x232) gradient:"$accent_light"-"$accent_dark" \) -geometry $(S +4+4) -composite \
    -fill white -font $bold -pointsize $(n 44) -gravity center -annotate $(S +0-18) 'Veltrane' \
    -fill '#DDF1FA' -font $regular -pointsize $(n 15) -annotate $(S +0+30) 'Registry Cleaner' \
    -fill '#BFE3F3' -font $regular -pointsize $(n 11) -annotate $(S +0+84) 'Loading…'
rounded "$out/splash.png" $(n 400) $(n 240) $(n 18)

# Scanning indicator 16 x 16: eight frames of a turning dot ring, 8/100 s each.
frames=()
for i in 0 1 2 3 4 5 6 7; do
    args=()
    for j in 0 1 2 3 4 5 6 7; do
        a=$(awk -v j=$j 'BEGIN{printf "%.2f %.2f", 8 + 5.5*cos(j*0.785398), 8 + 5.5*sin(j*0.785398)}')
        x=${a% *} y=${a#* }
        d=$(( (j - i + 8) % 8 ))
        case $d in 0) c=$accent_dark ;; 1) c=$accent ;; 2) c=$accent_light ;; *) c='#D4E4EC' ;; esac
        args+=(-fill "$c" -draw "$(S "circle $x,$y $(awk -v x=$x 'BEGIN{print x+1.6}'),$y")")
    done
    convert -size $(S 16x16) xc:white "${args[@]}" "$tmp/f$i.png"
    frames+=("$tmp/f$i.png")
done
convert -delay 8 -dispose none -loop 0 "${frames[@]}" -layers Optimize "$out/scanning.gif"
# A finished group's indicator 16 x 16: a green check mark, drawn large and scaled down.
convert -size 64x64 xc:white -stroke '#2E9E3E' -strokewidth 9 -fill none -draw "polyline 12,34 26,48 52,16" \
    -resize $(S 16x16) "$tmp/done.png"
convert "$tmp/done.png" "$out/done.gif"
}

rounded() {  # file width height radius: everything outside the rounded rectangle becomes key colour
    convert "$1" \( -size "$2x$3" xc:black +antialias -fill white -draw "roundrectangle 0,0 $(($2 - 1)),$(($3 - 1)) $4,$4" \) \
        -alpha off -compose CopyOpacity -composite -background "$key" -alpha remove -alpha off -type TrueColor -define png:exclude-chunks=date,time "PNG24:$1"
}

for scale in 100 125 150 200; do
    draw_pictures "$([ $scale = 100 ] || echo $scale)"
done

# Icon: a shield with a check mark, drawn at 256 pixels and scaled to every
# size Windows asks for (taskbar, title bar, Explorer's views, high DPI).
# 8 bits per channel: the 256-pixel frame is a PNG, and a 16-bit one is
# refused by Wine's LoadImage and older Windows shells.
convert -size 256x256 xc:none -fill "$accent" -draw "roundrectangle 24,16 232,240 56,56" \
    -stroke white -strokewidth 28 -fill none -draw "stroke-linejoin round stroke-linecap round polyline 72,132 112,176 184,88" \
    \( -clone 0 \) \( -clone 0 -resize 48x48 \) \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 24x24 \) \
    \( -clone 0 -resize 16x16 \) -delete 0 -depth 8 "$images/veltrane.ico"
echo "images written to $images"
