/*
 * Builds GDI regions that leave out the pixels of a key colour. BitmapPixels reads a bitmap into
 * rows of 32-bit values, top row first, which the two region functions compare with the output of
 * KeyPixel. RegionWithoutKey scans the whole image and gathers rectangles in a RegionBuilder,
 * while RegionWithoutKeyedCorners starts from the full rectangle and cuts only inside the corner
 * squares. The regions returned are not kept here, so the caller has to dispose of them.
 */
#include "ui/ColorKeyRegion.h"

namespace {

// A COLORREF has red in its lowest byte, a 32-bit DIB pixel has blue there: RGB(255, 128, 0) is
// 0x0080FF as a COLORREF and becomes 0xFF8000.
uint32_t KeyPixel(COLORREF key) {
    return (static_cast<uint32_t>(GetRValue(key)) << 16) | (GetGValue(key) << 8) | GetBValue(key);
}

// Builds a region from rectangles in one call (ExtCreateRegion).
class RegionBuilder {
public:
    void Add(int left, int top, int right, int bottom) { rects.push_back(RECT{left, top, right, bottom}); }
    HRGN Build() const {
        std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
        RGNDATA* region = reinterpret_cast<RGNDATA*>(data.data());
        region->rdh.dwSize = sizeof(RGNDATAHEADER);
        region->rdh.iType = RDH_RECTANGLES;
        region->rdh.nCount = static_cast<DWORD>(rects.size());
        region->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
        RECT bounds = {0, 0, 0, 0};
        // UnionRect ignores empty rectangles, so the all-zero start does not pull the bounds to
        // the origin.
        for (const RECT& r : rects) UnionRect(&bounds, &bounds, &r);
        region->rdh.rcBound = bounds;
        if (!rects.empty()) memcpy(region->Buffer, rects.data(), rects.size() * sizeof(RECT));
        return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region);
    }

private:
    std::vector<RECT> rects;
};

}  // namespace

std::vector<uint32_t> BitmapPixels(HBITMAP bitmap, SIZE& size) {
    BITMAP info = {};
    size = SIZE{0, 0};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return {};
    size = SIZE{info.bmWidth, info.bmHeight};
    std::vector<uint32_t> pixels(static_cast<size_t>(size.cx) * size.cy);
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(header.bmiHeader);
    header.bmiHeader.biWidth = size.cx;
    header.bmiHeader.biHeight = -size.cy;  // top row first
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, size.cy, pixels.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // On this failure size already holds the bitmap's dimensions, so callers must test the vector
    // and not the size.
    if (rows != size.cy) return {};
    // The top byte of a BI_RGB pixel carries no colour; it is cleared so that values can equal
    // KeyPixel's.
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

HRGN RegionWithoutKey(const std::vector<uint32_t>& pixels, SIZE size, COLORREF key) {
    uint32_t keyPixel = KeyPixel(key);
    RegionBuilder builder;
    if (pixels.size() < static_cast<size_t>(size.cx) * size.cy) return builder.Build();
    for (int y = 0; y < size.cy; ++y) {
        const uint32_t* row = &pixels[static_cast<size_t>(y) * size.cx];
        // Each run of pixels other than the key becomes one rectangle, one row high. With K for
        // the key, a row K K A A K A gives the spans 2 to 4 and 5 to 6, right ends excluded.
        for (int x = 0; x < size.cx;) {
            while (x < size.cx && row[x] == keyPixel) ++x;
            int start = x;
            while (x < size.cx && row[x] != keyPixel) ++x;
            if (x > start) builder.Add(start, y, x, y + 1);
        }
    }
    return builder.Build();
}

HRGN RegionFromBitmap(HBITMAP bitmap, COLORREF key) {
    SIZE size;
    std::vector<uint32_t> pixels = BitmapPixels(bitmap, size);
    // Null tells the caller that no pixels could be read.
    if (pixels.empty()) return nullptr;
    return RegionWithoutKey(pixels, size, key);
}

// Pixels of the key colour outside the corner squares stay in the region. With too few pixels for
// the size, the whole rectangle is returned uncut.
HRGN RegionWithoutKeyedCorners(const std::vector<uint32_t>& pixels, SIZE size, COLORREF key, int corner) {
    HRGN region = CreateRectRgn(0, 0, size.cx, size.cy);
    if (pixels.size() < static_cast<size_t>(size.cx) * size.cy) return region;
    uint32_t keyPixel = KeyPixel(key);
    // For a width of 100 and a corner of 4 the squares start at 0 and 96. A corner larger than the
    // image gives a negative start, which the bounds test below skips; overlapping squares do no
    // harm, as removing a pixel twice changes nothing.
    const int lefts[2] = {0, size.cx - corner};
    const int tops[2] = {0, size.cy - corner};
    for (int top : tops) {
        for (int left : lefts) {
            for (int y = top; y < top + corner; ++y) {
                for (int x = left; x < left + corner; ++x) {
                    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) continue;
                    if (pixels[static_cast<size_t>(y) * size.cx + x] != keyPixel) continue;
                    HRGN dot = CreateRectRgn(x, y, x + 1, y + 1);
                    CombineRgn(region, region, dot, RGN_DIFF);
                    // CombineRgn copies the result into region, so each one-pixel region must be
                    // deleted here or its GDI handle would leak.
                    DeleteObject(dot);
                }
            }
        }
    }
    return region;
}
