#include "ui/WindowSkin.h"

#include <vector>

#include "ui/ColorKeyRegion.h"
#include "ui/Dialog.h"

CWindowSkin::~CWindowSkin() {
    if (bitmap) DeleteObject(bitmap);
}

bool CWindowSkin::Load(HBITMAP picture, int side) {
    if (bitmap) DeleteObject(bitmap);
    bitmap = picture;
    cornerSide = side;
    shapedFor = SIZE{0, 0};
    return bitmap != nullptr;
}

namespace {
// One axis of the nine pieces: where the source's three parts begin and end
// (picture pixels) and where they go (window pixels). False when the window
// is no larger than designed, which stretches the picture as a whole.
struct Cuts {
    int source[4];
    int target[4];
};

bool CutAxis(int picture, int designed, int client, Cuts& cuts) {
    if (client <= designed || picture < 3 || designed <= 0) return false;
    int line = picture * 3 / 5;
    int head = MulDiv(line, designed, picture);
    int tail = MulDiv(picture - line - 1, designed, picture);
    cuts = {{0, line, line + 1, picture}, {0, head, client - tail, client}};
    return true;
}
}  // namespace

void CWindowSkin::Paint(HDC target, SIZE client, SIZE designed) const {
    if (!bitmap) return;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(source, bitmap);
    SetStretchBltMode(target, COLORONCOLOR);
    Cuts across = {{0, info.bmWidth, info.bmWidth, info.bmWidth}, {0, client.cx, client.cx, client.cx}};
    Cuts down = {{0, info.bmHeight, info.bmHeight, info.bmHeight}, {0, client.cy, client.cy, client.cy}};
    CutAxis(info.bmWidth, designed.cx, client.cx, across);
    CutAxis(info.bmHeight, designed.cy, client.cy, down);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            int x = across.target[column], y = down.target[row];
            int width = across.target[column + 1] - x, height = down.target[row + 1] - y;
            int sx = across.source[column], sy = down.source[row];
            int sourceWidth = across.source[column + 1] - sx, sourceHeight = down.source[row + 1] - sy;
            if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) continue;
            if (width == sourceWidth && height == sourceHeight) {
                BitBlt(target, x, y, width, height, source, sx, sy, SRCCOPY);
            } else {
                StretchBlt(target, x, y, width, height, source, sx, sy, sourceWidth, sourceHeight, SRCCOPY);
            }
        }
    }
    SelectObject(source, old);
    DeleteDC(source);
}

void CWindowSkin::SquareCorners(HDC target, SIZE client) const {
    // Each corner square takes the column just inside it, which is the
    // header's or the frame's colour there.
    const int side = cornerSide;
    if (client.cx < 2 * side + 2 || client.cy < 2 * side) return;
    const int left[2] = {0, client.cx - side};
    const int inside[2] = {side, client.cx - side - 1};
    const int top[2] = {0, client.cy - side};
    for (int h = 0; h < 2; ++h) {
        for (int v = 0; v < 2; ++v)
            StretchBlt(target, left[h], top[v], side, side, target, inside[h], top[v], 1, side, SRCCOPY);
    }
}

void CWindowSkin::ShapeWindow(HWND window, HBITMAP painted, SIZE client) {
    if (shapedFor.cx == client.cx && shapedFor.cy == client.cy) return;
    shapedFor = client;
    SIZE size;
    std::vector<uint32_t> pixels = BitmapPixels(painted, size);
    HRGN shape = RegionWithoutKeyedCorners(pixels, size, kKey, cornerSide);
    if (!SetWindowRgn(window, shape, FALSE)) {
        DeleteObject(shape);
        return;
    }
    // What the old shape cut off was left out of this paint, the controls
    // there included (the title buttons, the page's far side): all of it is
    // painted again now that it shows.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CWindowSkin::Unshape(HWND window) {
    if (shapedFor.cx == 0 && shapedFor.cy == 0) return;
    shapedFor = SIZE{0, 0};
    SetWindowRgn(window, nullptr, TRUE);
}
