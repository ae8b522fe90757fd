// PNG pictures decoded into screen bitmaps, and what a high-contrast theme
// changes in the drawing of texts and pictured buttons.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "ui/HighContrast.h"
#include "ui/PngPicture.h"
#include "ui/XButton.h"

namespace {

// 3 x 2 pixels, RGB: red, green, blue; (10, 20, 30), white, black.
const BYTE kSmallPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49,
                          0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02,
                          0x00, 0x00, 0x00, 0x12, 0x16, 0xF1, 0x4D, 0x00, 0x00, 0x00, 0x15, 0x49, 0x44,
                          0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0xC0, 0xC0, 0x00, 0xC1, 0x5C, 0x22,
                          0x72, 0xFF, 0xFF, 0x83, 0x98, 0x00, 0x3D, 0xA4, 0x06, 0x37, 0x7E, 0x97, 0x0E,
                          0x26, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Pixels come row by row from the top, so pixel (x, y) is at index y * width + x. The bitmap is
// taken out of the DC again before returning, because GDI does not delete a bitmap that is still
// selected and the caller deletes it next.
std::vector<COLORREF> Pixels(HBITMAP bitmap, int width, int height) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
}

TEST(PngPicture, DecodesEveryPixelTopDownIntoAScreenBitmap) {
    HBITMAP bitmap = DecodePng(kSmallPng, sizeof(kSmallPng));
    ASSERT_TRUE(bitmap);
    BITMAP info = {};
    ASSERT_TRUE(GetObjectW(bitmap, sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    const std::vector<COLORREF> expected = {RGB(255, 0, 0),  RGB(0, 255, 0),     RGB(0, 0, 255),
                                            RGB(10, 20, 30), RGB(255, 255, 255), RGB(0, 0, 0)};
    // Comparing the whole sequence checks the row order and the channel order too: a picture
    // decoded bottom-up would start with (10, 20, 30), and swapped red and blue would turn the
    // first pixel blue.
    EXPECT_EQ(Pixels(bitmap, 3, 2), expected);
    DeleteObject(bitmap);
}

TEST(PngPicture, RefusesWhatIsNoWholePicture) {
    EXPECT_FALSE(DecodePng(kSmallPng, 20));  // the header cut off
    std::vector<BYTE> damaged(kSmallPng, kSmallPng + sizeof(kSmallPng));
    damaged[1] = 'X';  // no PNG signature
    EXPECT_FALSE(DecodePng(damaged.data(), static_cast<DWORD>(damaged.size())));
    EXPECT_FALSE(DecodePng(nullptr, 0));
    SIZE none = PngPictureSize(GetModuleHandleW(nullptr), 4242);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
}

// Draws a pictured button (its picture plain white) with a caption into a
// memory image and returns its pixels.
std::vector<COLORREF> DrawPicturedButton(CXButton& button, int width, int height) {
    // The image is made from the screen DC, not from the memory DC: a new memory DC holds a
    // monochrome bitmap, and an image compatible with that would lose the colours.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, image);
    // itemState stays 0, so the button is drawn neither pressed, focused nor disabled.
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, width, height};
    // EXPECT rather than ASSERT: gtest's fatal assertions need a function that returns void.
    EXPECT_TRUE(button.OnDrawItem(item));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(image);
    DeleteDC(dc);
    return pixels;
}

// Only exact matches count, so the blended edge pixels of smoothed text are left out.
int Count(const std::vector<COLORREF>& pixels, COLORREF colour) {
    int n = 0;
    for (COLORREF pixel : pixels) n += pixel == colour ? 1 : 0;
    return n;
}

TEST(HighContrast, TextsAndButtonsTakeTheSystemColours) {
    const COLORREF designed = RGB(0x33, 0x99, 0xFF), caption = RGB(0x12, 0x34, 0x56);
    // The forced state is static and outlives this test, so it must be reset before the test can
    // end.
    CHighContrast::SetForTest(0);
    EXPECT_EQ(CHighContrast::Text(designed), designed);
    EXPECT_EQ(CHighContrast::Background(designed), designed);
    CXButton button;
    button.SetStyle(kButtonStyleBitmap);
    button.SetFont(-16, L"Tahoma", FW_BOLD);
    button.SetTextColors(caption, caption);
    button.SetCaption(L"Scan Again");
    const int width = 120, height = 30;
    std::vector<COLORREF> normal = DrawPicturedButton(button, width, height);
    EXPECT_GT(Count(normal, caption), 20) << "the designed caption colour";

    CHighContrast::SetForTest(1);
    EXPECT_EQ(CHighContrast::Text(designed), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(CHighContrast::Background(designed), GetSysColor(COLOR_WINDOW));
    std::vector<COLORREF> plain = DrawPicturedButton(button, width, height);
    // Reset before the ASSERT below, which would leave the test at once when it fails.
    CHighContrast::SetForTest(-1);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), ink = GetSysColor(COLOR_BTNTEXT);
    // With equal face and ink the checks below could not tell the frame and caption from the
    // filling.
    ASSERT_NE(face, ink);
    EXPECT_EQ(Count(plain, caption), 0) << "no designed colour left";
    EXPECT_EQ(plain[0], ink) << "framed in the button text colour";
    // Index 15 * 120 + 2 = 1802 is the third pixel of the middle row: inside the frame and left of
    // the caption.
    EXPECT_EQ(plain[static_cast<size_t>(height / 2) * width + 2], face) << "filled with the button face";
    // The bound is 2 * (120 + 30) + 20 = 320. A frame one pixel wide has 296 pixels, so the
    // caption must add at least 25.
    EXPECT_GT(Count(plain, ink), 2 * (width + height) + 20) << "the caption in the button text colour";
}

}  // namespace
