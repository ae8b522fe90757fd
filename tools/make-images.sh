#!/usr/bin/env bash
# Draws the program's pictures (res/images) with ImageMagick. The committed
# files are what the build uses; run this after changing a picture here.
# Sizes follow the dialog templates at 7 x 14 pixel dialog base units
# (Verdana 9 at 96 DPI): 1 dialog unit is 1.75 pixels both ways.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/res/images
mkdir -p "$out"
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
    convert "$@" -alpha off -type TrueColor "BMP3:$out/$name"
}

# Main window skin 683 x 499. Its corners are cut to a radius of 8 pixels
# in pure key colour, inside the 8 x 8 squares the program looks at.
W=683 H=499
rounded() {  # file width height radius: everything outside the rounded rectangle becomes key colour
    convert "$1" \( -size "$2x$3" xc:black +antialias -fill white -draw "roundrectangle 0,0 $(($2 - 1)),$(($3 - 1)) $4,$4" \) \
        -alpha off -compose CopyOpacity -composite -background "$key" -alpha remove -alpha off -type TrueColor "BMP3:$1"
}
img skin.bmp -size ${W}x${H} xc:"$frame" \
    \( -size ${W}x99 gradient:"$accent"-"$accent_dark" \) -geometry +0+0 -composite \
    -fill "$accent" -draw "rectangle 0,0 $((W - 1)),38" \
    -fill "$frame" -draw "rectangle 0,99 $((W - 1)),101" \
    -fill white -font $bold -pointsize 30 -annotate +26+58 'Veltrane' \
    -fill '#CDE9F5' -font $regular -pointsize 13 -annotate +28+82 'Registry Cleaner' \
    -fill "$frame_light" -draw "rectangle 196,105 671,487" \
    -fill "$paper" -draw "rectangle 198,107 669,485" \
    -fill "$frame_light" -draw "line 12,104 186,104"
rounded "$out/skin.bmp" $W $H 8

# Navigation buttons 177 x 100: icon and label drawn in, hover lit up.
nav() {
    local name=$1 label=$2 glyph=$3
    img "$name.bmp" -size 177x100 xc:"$frame" \
        -fill "$frame_dark" -draw "roundrectangle 2,3 174,96 8,8" \
        -fill "$accent" -draw "circle 40,50 40,28" \
        -fill white -font $bold -pointsize 24 -gravity NorthWest -annotate +28+33 "$glyph" \
        -fill '#E6E4DA' -font $bold -pointsize 13 -annotate +74+40 "$label"
    img "${name}_hover.bmp" -size 177x100 xc:"$frame" \
        -fill "$frame_light" -draw "roundrectangle 2,3 174,96 8,8" \
        -fill "$accent_light" -draw "rectangle 2,14 5,85" \
        -fill "$accent_light" -draw "circle 40,50 40,28" \
        -fill white -font $bold -pointsize 24 -gravity NorthWest -annotate +28+33 "$glyph" \
        -fill white -font $bold -pointsize 13 -annotate +74+40 "$label"
}
nav nav_home 'Scan & Fix' '✓'
nav nav_rescue 'Rescue' '↺'
nav nav_settings 'Settings' '⚙'

# Title buttons 60 x 24 on the header band.
pill() {
    local name=$1 label=$2 fill=$3 text=$4
    img "$name.bmp" -size 60x24 xc:"$accent" \
        -fill "$fill" -draw "roundrectangle 1,3 58,21 9,9" \
        -fill "$text" -font $bold -pointsize 10 -gravity center -annotate +0+0 "$label"
}
pill update Update "$accent_dark" white
pill update_hover Update white "$accent_dark"
pill help Help "$accent_dark" white
pill help_hover Help white "$accent_dark"

# Close, minimise, maximise and restore, 30 x 26.
glyph() {
    local name=$1 fill=$2 draw=$3
    img "$name.bmp" -size 30x26 xc:"$accent" -fill "$fill" -draw "roundrectangle 2,2 27,23 5,5" \
        -stroke white -strokewidth 2 -draw "$draw"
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
img button.bmp -size 158x46 xc:"$paper" \
    -fill '#C9D3DA' -draw "roundrectangle 1,2 156,43 8,8" \
    -fill "$mist" -draw "roundrectangle 2,3 155,42 7,7"
img button_hover.bmp -size 158x46 xc:"$paper" \
    -fill "$accent_light" -draw "roundrectangle 1,2 156,43 8,8" \
    -fill '#F7FBFD' -draw "roundrectangle 3,4 154,41 6,6"

# "Fix Errors Now" 210 x 49.
img fix_now.bmp -size 210x49 xc:"$paper" \
    -fill "$green_dark" -draw "roundrectangle 1,2 208,46 9,9" \
    -fill '#7FD69A' -draw "roundrectangle 3,4 206,44 8,8"
img fix_now_hover.bmp -size 210x49 xc:"$paper" \
    -fill "$green_dark" -draw "roundrectangle 1,2 208,46 9,9" \
    -fill "$green" -draw "roundrectangle 3,4 206,44 8,8"

# Home page: the scan button 315 x 121, banner 472 x 70, panel 472 x 170.
home_scan() {
    local name=$1 top=$2 bottom=$3
    img "$name.bmp" -size 315x121 xc:"$paper" \
        \( -size 311x113 gradient:"$top"-"$bottom" \) -geometry +2+4 -composite \
        +antialias -fill "$paper" -draw "rectangle 0,0 314,3" \
        -antialias -fill none -stroke "$accent_dark" -strokewidth 2 -draw "roundrectangle 2,4 312,116 12,12" \
        -stroke white -strokewidth 6 -draw "circle 60,56 60,30" -draw "line 79,75 97,93" \
        -stroke none -fill white -font $bold -pointsize 22 -gravity NorthWest -annotate +118+34 'Start Scan' \
        -fill '#DDF1FA' -font $regular -pointsize 12 -annotate +120+68 'Find and fix registry errors'
}
home_scan home_scan "$accent_light" "$accent"
home_scan home_scan_hover '#5CC0E6' "$accent_dark"
img home_banner.bmp -size 472x70 xc:"$paper" \
    -fill "$accent" -font $bold -pointsize 19 -annotate +18+34 'Welcome to Veltrane' \
    -fill "$ink" -font $regular -pointsize 12 -annotate +19+56 'Keep your Windows registry clean, safe and fast.'
img home_panel.bmp -size 472x170 xc:"$paper" \
    -fill "$mist" -draw "roundrectangle 16,8 455,160 10,10" \
    -fill "$green" -draw "circle 42,42 42,33" -draw "circle 42,84 42,75" -draw "circle 42,126 42,117" \
    -fill "$ink" -font $regular -pointsize 13 \
    -annotate +62+47 'A backup is made before every repair' \
    -annotate +62+89 'Restore any backup from the Rescue page' \
    -annotate +62+131 'Scheduled weekly scan keeps you up to date'

# Splash 400 x 240: rounded corners in pure key colour.
img splash.bmp -size 400x240 xc:"$accent_dark" \
    \( -size 392x232 gradient:"$accent_light"-"$accent_dark" \) -geometry +4+4 -composite \
    -fill white -font $bold -pointsize 44 -gravity center -annotate +0-18 'Veltrane' \
    -fill '#DDF1FA' -font $regular -pointsize 15 -annotate +0+30 'Registry Cleaner' \
    -fill '#BFE3F3' -font $regular -pointsize 11 -annotate +0+84 'Loading…'
rounded "$out/splash.bmp" 400 240 18

# Icon: a shield with a check mark, drawn at 256 pixels and scaled to every
# size Windows asks for (taskbar, title bar, Explorer's views, high DPI).
convert -size 256x256 xc:none -fill "$accent" -draw "roundrectangle 24,16 232,240 56,56" \
    -stroke white -strokewidth 28 -fill none -draw "stroke-linejoin round stroke-linecap round polyline 72,132 112,176 184,88" \
    \( -clone 0 \) \( -clone 0 -resize 48x48 \) \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 24x24 \) \
    \( -clone 0 -resize 16x16 \) -delete 0 "$out/veltrane.ico"

# Scanning indicator 16 x 16: eight frames of a turning dot ring, 8/100 s each.
frames=()
for i in 0 1 2 3 4 5 6 7; do
    args=()
    for j in 0 1 2 3 4 5 6 7; do
        a=$(awk -v j=$j 'BEGIN{printf "%.2f %.2f", 8 + 5.5*cos(j*0.785398), 8 + 5.5*sin(j*0.785398)}')
        x=${a% *} y=${a#* }
        d=$(( (j - i + 8) % 8 ))
        case $d in 0) c=$accent_dark ;; 1) c=$accent ;; 2) c=$accent_light ;; *) c='#D4E4EC' ;; esac
        args+=(-fill "$c" -draw "circle $x,$y $(awk -v x=$x 'BEGIN{print x+1.6}'),$y")
    done
    convert -size 16x16 xc:white "${args[@]}" "$tmp/f$i.png"
    frames+=("$tmp/f$i.png")
done
convert -delay 8 -dispose none -loop 0 "${frames[@]}" -layers Optimize "$out/scanning.gif"
# A finished group's indicator 16 x 16: a green check mark, drawn large and scaled down.
convert -size 64x64 xc:white -stroke '#2E9E3E' -strokewidth 9 -fill none -draw "polyline 12,34 26,48 52,16" \
    -resize 16x16 "$tmp/done.png"
convert "$tmp/done.png" "$out/done.gif"
echo "images written to $out"
