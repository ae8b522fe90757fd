/*
 * Works out a button's caption rectangle, DrawText flags and icon position from sizes measured
 * beforehand. The icon style with an icon, the same style without one and the remaining styles
 * each take their own path. Where the caption's width is compared with the room left, it is
 * centred if it fits and left-aligned if not.
 */
#include "ui/CaptionLayout.h"

namespace {
// Pixels at 96 DPI.
const int kMarginAt96 = 5;
const int kIconLeftAt96 = 15;
const int kIconLeftWhenTightAt96 = 8;
}  // namespace

CaptionLayout LayOutCaption(int style, SIZE button, SIZE caption, SIZE icon, POINT offset, int dpi) {
    const int kMargin = MulDiv(kMarginAt96, dpi, 96);
    const int kIconLeft = MulDiv(kIconLeftAt96, dpi, 96);
    const int kIconLeftWhenTight = MulDiv(kIconLeftWhenTightAt96, dpi, 96);
    CaptionLayout layout = {};
    layout.format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    RECT& text = layout.text;
    text.top = 0;
    text.bottom = button.cy;
    text.right = button.cx - kMargin;
    if (style == kButtonStyleBitmapIcon && icon.cx > 0) {
        int iconLeft = kIconLeft;
        // At 96 DPI, a 100 pixel button with a 16 pixel icon leaves 100 - 31 = 69, so a caption
        // narrower than 59 is centred.
        int rest = button.cx - (iconLeft + icon.cx);
        if (caption.cx < rest - 2 * kMargin) {
            text.left = iconLeft + icon.cx;
            text.right = button.cx;
            layout.format |= DT_CENTER;
        } else {
            iconLeft = kIconLeftWhenTight;
            // In the same example a wider caption runs from 8 + 16 + 5 = 29 to the right margin at
            // 95.
            text.left = iconLeft + icon.cx + kMargin;
            layout.format |= DT_LEFT;
        }
        layout.iconOrigin.x = iconLeft;
        layout.iconOrigin.y = (button.cy - icon.cy) / 2;
        return layout;
    }
    if (style == kButtonStyleBitmapIcon) {
        text.left = kMargin;
        layout.format |= DT_CENTER;
        return layout;
    }
    // Only the top edge takes the offset, so the vertically centred text moves down by half of it.
    text.top = offset.y;
    if (caption.cx < button.cx - offset.x - 2 * kMargin) {
        text.left = offset.x + kMargin;
        layout.format |= DT_CENTER;
    } else {
        // A caption too wide for the button starts inside its left margin
        // (not before the edge) and is cut before the right one.
        text.left = offset.x + kMargin;
        layout.format |= DT_LEFT;
    }
    return layout;
}
