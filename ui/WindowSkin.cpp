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

void CWindowSkin::Paint(HDC target, SIZE client) const {
    if (!bitmap) return;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(source, bitmap);
    if (info.bmWidth == client.cx && info.bmHeight == client.cy) {
        BitBlt(target, 0, 0, client.cx, client.cy, source, 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(target, COLORONCOLOR);
        StretchBlt(target, 0, 0, client.cx, client.cy, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    SelectObject(source, old);
    DeleteDC(source);
}

void CWindowSkin::ShapeWindow(HWND window, HBITMAP painted, SIZE client) {
    if (shapedFor.cx == client.cx && shapedFor.cy == client.cy) return;
    shapedFor = client;
    SIZE size;
    std::vector<uint32_t> pixels = BitmapPixels(painted, size);
    HRGN shape = RegionWithoutKeyedCorners(pixels, size, kKey, cornerSide);
    if (!SetWindowRgn(window, shape, FALSE)) DeleteObject(shape);
}
