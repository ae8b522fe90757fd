// Colour-key regions and the bitmap button's caption placement and drawing.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "ui/CaptionLayout.h"
#include "ui/ColorKeyRegion.h"
#include "ui/FontStatic.h"
#include "ui/XButton.h"

namespace {

// The colour the region tests treat as transparent. MakeBitmap paints it over grey, which differs
// from it in every channel, so a pixel is plainly key or not.
const COLORREF kKey = RGB(255, 0, 255);

// A 24-bit bitmap of the given size filled with grey, with key-coloured
// squares of the given side in its four corners.
HBITMAP MakeBitmap(int width, int height, int keyedCorner, POINT extraKeyPixel = {-1, -1}) {
    HDC screen = GetDC(nullptr);
    // Made from the screen DC to get its colour format. A new memory DC holds a one-bit bitmap,
    // and a bitmap compatible with that would be monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    HBRUSH grey = CreateSolidBrush(RGB(90, 90, 90));
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    HBRUSH key = CreateSolidBrush(kKey);
    // FillRect leaves out the right and bottom edges. For a 40 x 20 bitmap with squares of 3, the
    // right-hand ones cover x 37 to 39 and the lower ones y 17 to 19.
    const RECT corners[4] = {{0, 0, keyedCorner, keyedCorner},
                             {width - keyedCorner, 0, width, keyedCorner},
                             {0, height - keyedCorner, keyedCorner, height},
                             {width - keyedCorner, height - keyedCorner, width, height}};
    for (const RECT& r : corners) FillRect(dc, &r, key);
    // The default of -1 means no extra pixel.
    if (extraKeyPixel.x >= 0) SetPixel(dc, extraKeyPixel.x, extraKeyPixel.y, kKey);
    DeleteObject(key);
    // The bitmap is taken out of the DC before it is handed over, as it can be selected into only
    // one DC at a time. The caller deletes it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

TEST(ColorKeyRegion, SplashShapeLeavesOutEveryKeyPixel) {
    HBITMAP bitmap = MakeBitmap(40, 20, 3, POINT{20, 10});
    HRGN region = RegionFromBitmap(bitmap, kKey);
    ASSERT_NE(nullptr, region);
    // Entries without a third value get inside = false. The points sit on both sides of each
    // border tested: (37, 17) is the inner corner of a key square and (36, 16) the grey pixel
    // diagonally next to it, while (19, 10) and (21, 10) flank the single key pixel.
    const struct {
        int x, y;
        bool inside;
    } points[] = {{0, 0},   {2, 2},       {39, 0},      {0, 19},        {39, 19},       {37, 17},
                  {20, 10}, {3, 0, true}, {0, 3, true}, {36, 16, true}, {19, 10, true}, {21, 10, true}};
    for (const auto& p : points) {
        EXPECT_EQ(p.inside, PtInRegion(region, p.x, p.y) != FALSE) << p.x << "," << p.y;
    }
    DeleteObject(region);
    DeleteObject(bitmap);
}

TEST(ColorKeyRegion, SkinCornersAreCutOnlyWithinTheirSquares) {
    // Key colour in the corners and one key pixel in the middle, which stays.
    HBITMAP bitmap = MakeBitmap(30, 20, 2, POINT{15, 10});
    SIZE size;
    std::vector<uint32_t> pixels = BitmapPixels(bitmap, size);
    ASSERT_EQ(30, size.cx);
    // The key squares are 2 pixels wide, so (2, 2) is the first grey pixel on the diagonal. (15,
    // 10) has the key colour too but lies far from every corner, so it must stay in the region.
    HRGN region = RegionWithoutKeyedCorners(pixels, size, kKey, 8);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 29, 19));
    EXPECT_TRUE(PtInRegion(region, 2, 2));
    EXPECT_TRUE(PtInRegion(region, 15, 10)) << "key colour outside the corners is kept";
    DeleteObject(region);
    DeleteObject(bitmap);
}

TEST(CaptionLayout, BitmapStyleCentresAFittingCaptionAndClipsAWideOne) {
    SIZE button = {100, 30};
    // The left edge is 5 plus the x offset of 6, giving 11, and the right edge is 100 - 5 = 95.
    CaptionLayout narrow = LayOutCaption(kButtonStyleBitmap, button, SIZE{40, 12}, SIZE{0, 0}, POINT{6, 4});
    EXPECT_EQ(11, narrow.text.left);
    EXPECT_EQ(95, narrow.text.right);
    EXPECT_EQ(4, narrow.text.top) << "vertically centred below the y offset";
    EXPECT_TRUE(narrow.format & DT_CENTER);

    // 84 is exactly the width of the narrow case's rectangle, 95 - 11, so a caption that just
    // fills the room must already lose its centring.
    CaptionLayout wide = LayOutCaption(kButtonStyleBitmap, button, SIZE{84, 12}, SIZE{0, 0}, POINT{6, 0});
    EXPECT_FALSE(wide.format & DT_CENTER);
    EXPECT_EQ(95, wide.text.right) << "cut 5 pixels before the right edge";
    EXPECT_FALSE(wide.format & DT_NOCLIP);
    EXPECT_FALSE(wide.format & DT_WORDBREAK) << "never wrapped";
}

TEST(CaptionLayout, IconStyleMovesTheIconLeftWhenTheCaptionIsTight) {
    SIZE button = {120, 40}, icon = {16, 16};
    // The icon is centred vertically at (40 - 16) / 2 = 12, and the caption's rectangle begins
    // where the icon ends, 15 + 16 = 31.
    CaptionLayout roomy = LayOutCaption(kButtonStyleBitmapIcon, button, SIZE{50, 12}, icon, POINT{0, 0});
    EXPECT_EQ(15, roomy.iconOrigin.x);
    EXPECT_EQ(12, roomy.iconOrigin.y);
    EXPECT_EQ(31, roomy.text.left);
    EXPECT_TRUE(roomy.format & DT_CENTER);

    // From x 31 only 89 pixels remain in a 120-pixel button, too few for 90. The icon therefore
    // moves from 15 to 8 and the caption starts 5 pixels after it, at 29.
    CaptionLayout tight = LayOutCaption(kButtonStyleBitmapIcon, button, SIZE{90, 12}, icon, POINT{0, 0});
    EXPECT_EQ(8, tight.iconOrigin.x);
    EXPECT_EQ(8 + 16 + 5, tight.text.left);
    EXPECT_FALSE(tight.format & DT_CENTER);

    // An icon of size zero takes no room, which leaves a margin of 5 on both sides: 5 and 120 - 5
    // = 115.
    CaptionLayout noIcon = LayOutCaption(kButtonStyleBitmapIcon, button, SIZE{50, 12}, SIZE{0, 0}, POINT{0, 0});
    EXPECT_EQ(5, noIcon.text.left);
    EXPECT_EQ(115, noIcon.text.right);
}

// Draws the button into a memory image and reports the columns holding
// caption pixels of the given colour.
struct DrawnButton {
    // -1 means that no pixel of the wanted colour was found.
    int leftmost = -1, rightmost = -1;
};
DrawnButton DrawButton(CXButton& button, int width, int height, UINT state, COLORREF caption) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, image);
    // Stands in for the structure that comes with WM_DRAWITEM. Only the fields set below are
    // filled; hwndItem stays null.
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, width, height};
    item.itemState = state;
    EXPECT_TRUE(button.OnDrawItem(item));
    DrawnButton drawn;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            // The match is exact, so pixels that font smoothing blends with the background do not
            // count.
            if (GetPixel(dc, x, y) != caption) continue;
            // Columns are visited from left to right, so the first hit is the leftmost and the
            // last one to be stored is the rightmost.
            if (drawn.leftmost < 0) drawn.leftmost = x;
            drawn.rightmost = x;
        }
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(image);
    DeleteDC(dc);
    return drawn;
}

TEST(XButtonDrawing, WideCaptionIsClippedFiveBeforeTheRightEdge) {
    CXButton button;
    button.SetStyle(kButtonStyleBitmap);
    button.SetFont(-16, L"Tahoma", FW_BOLD);
    button.SetTextColors(RGB(255, 255, 255), RGB(255, 255, 0));
    button.SetCaption(L"WWWWWWWWWWWWWWWWWWWW");
    DrawnButton drawn = DrawButton(button, 80, 24, 0, RGB(255, 255, 255));
    ASSERT_GE(drawn.leftmost, 0) << "the caption is drawn";
    EXPECT_GE(drawn.leftmost, 5);
    EXPECT_LE(drawn.rightmost, 80 - 5 - 1);
    // The clip edge is at 75, so 74 is the last column that may be painted. The lower bound of 71
    // allows for a small gap between strokes at the cut.
    EXPECT_GE(drawn.rightmost, 80 - 5 - 4) << "the caption runs up to the clip edge";
}

TEST(XButtonDrawing, DisabledButtonUsesTheGreyCaptionWhateverTheMouseDoes) {
    CXButton button;
    button.SetStyle(kButtonStyleBitmap);
    button.SetFont(-16, L"Tahoma", FW_BOLD);
    button.SetTextColors(RGB(255, 255, 255), RGB(255, 255, 0));
    button.SetCaption(L"Stop");
    button.Enable(false);
    // ODS_SELECTED is added to show that a pressed state does not override the disabled colour.
    DrawnButton grey = DrawButton(button, 80, 24, ODS_DISABLED | ODS_SELECTED, RGB(0x9A, 0x99, 0x94));
    EXPECT_GE(grey.leftmost, 0);
    DrawnButton white = DrawButton(button, 80, 24, ODS_DISABLED, RGB(255, 255, 255));
    // leftmost is still -1 when no pixel has the normal caption colour.
    EXPECT_LT(white.leftmost, 0);
}

// The pixels of a button drawn with the given state, row by row.
std::vector<COLORREF> ButtonPixels(CXButton& button, int width, int height, UINT state) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, image);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, width, height};
    item.itemState = state;
    EXPECT_TRUE(button.OnDrawItem(item));
    std::vector<COLORREF> pixels;
    // Row by row, so pixel (x, y) is at index y * width + x, which the focus test relies on.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(image);
    DeleteDC(dc);
    return pixels;
}

// The keyboard focus shows as a frame 3 pixels inside the edge, unless the
// window hides focus cues (no keyboard use yet).
TEST(XButtonDrawing, FocusShowsAsAFrameInsideTheEdge) {
    CXButton button;
    button.SetStyle(kButtonStyleBitmap);
    const int width = 60, height = 24;
    std::vector<COLORREF> plain = ButtonPixels(button, width, height, 0);
    std::vector<COLORREF> focused = ButtonPixels(button, width, height, ODS_FOCUS);
    std::vector<COLORREF> hidden = ButtonPixels(button, width, height, ODS_FOCUS | ODS_NOFOCUSRECT);
    // With ODS_NOFOCUSRECT the focused drawing must match the unfocused one in every pixel.
    EXPECT_EQ(plain, hidden);
    int changed = 0, outside = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t at = static_cast<size_t>(y) * width + x;
            if (plain[at] == focused[at]) continue;
            ++changed;
            // For 60 x 24 the frame runs along x 3 and 56 and y 3 and 20. The extra range checks
            // keep the lines from counting beyond the frame's corners.
            bool onFrame = (x == 3 || x == width - 4 || y == 3 || y == height - 4) && x >= 3 && x <= width - 4 &&
                           y >= 3 && y <= height - 4;
            if (!onFrame) ++outside;
        }
    }
    // The frame has 2 * 54 + 2 * 18 - 4 = 140 pixels. Asking for more than 60 lets a dotted frame
    // pass, which changes only about half of them.
    EXPECT_GT(changed, width);
    EXPECT_EQ(outside, 0);
}

TEST(FontStaticAlignment, CentredWinsOverRightAligned) {
    const struct {
        int flags;
        UINT format;
    } cases[] = {{0, DT_LEFT},
                 {CFontStatic::kBold, DT_LEFT},
                 {CFontStatic::kCentred, DT_CENTER},
                 {CFontStatic::kRightAligned, DT_RIGHT},
                 {CFontStatic::kCentred | CFontStatic::kRightAligned, DT_CENTER}};
    for (const auto& c : cases) EXPECT_EQ(c.format, CFontStatic::AlignmentFormat(c.flags)) << c.flags;
}

}  // namespace

// The shield (a repair that asks for administrator rights) is drawn left of
// the words, which stay where they were.
TEST(XButtonDrawing, ShieldIsDrawnLeftOfTheCaption) {
    CXButton button;
    button.SetStyle(kButtonStyleBitmap);
    button.SetFont(-16, L"Tahoma", FW_BOLD);
    button.SetTextColors(RGB(255, 255, 255), RGB(255, 255, 0));
    button.SetCaption(L"Fix");
    auto pixels = [&button](std::vector<COLORREF>& out) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP image = CreateCompatibleBitmap(screen, 120, 30);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, image);
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.hDC = dc;
        item.rcItem = RECT{0, 0, 120, 30};
        EXPECT_TRUE(button.OnDrawItem(item));
        // Emptied first because shielded is filled twice; otherwise the second picture would be
        // appended to the first.
        out.clear();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x) out.push_back(GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteObject(image);
        DeleteDC(dc);
    };
    std::vector<COLORREF> plain, shielded;
    pixels(plain);
    // Measured before the shield is turned on, so that leftmost belongs to the caption alone.
    DrawnButton words = DrawButton(button, 120, 30, 0, RGB(255, 255, 255));
    button.SetElevationRequired(true);
    pixels(shielded);
    ASSERT_GE(words.leftmost, 0);
    int changed = 0, rightmostChange = -1;
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != shielded[i]) {
            ++changed;
            // With rows of 120 pixels, i % 120 is the column: index 250 is column 10 of row 2.
            rightmostChange = std::max(rightmostChange, static_cast<int>(i % 120));
        }
    EXPECT_GT(changed, 20);
    EXPECT_LT(rightmostChange, words.leftmost);
    // Turning the flag off again must bring back the first picture exactly, with nothing left of
    // the shield.
    button.SetElevationRequired(false);
    pixels(shielded);
    EXPECT_EQ(plain, shielded);
}
