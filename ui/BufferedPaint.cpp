#include "ui/BufferedPaint.h"

#include <vector>

namespace {

// Draws the window's background and client area into dc (whose origin is
// the window's client origin), then its visible children from the bottom of
// the z-order up. Each child draws into a bitmap of its own at the origin,
// since the standard controls clip to their client rectangle in device
// units; the bitmap starts as what lies behind the child, for the
// transparent ones.
void PrintTree(HWND window, HDC dc) {
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        HWND child = *it;
        if (!IsWindowVisible(child)) continue;
        POINT origin = {0, 0};
        MapWindowPoints(child, window, &origin, 1);
        RECT client = {};
        GetClientRect(child, &client);
        if (client.right <= 0 || client.bottom <= 0) continue;
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP surface = CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ old = SelectObject(memory, surface);
        BitBlt(memory, 0, 0, client.right, client.bottom, dc, origin.x, origin.y, SRCCOPY);
        PrintTree(child, memory);
        BitBlt(dc, origin.x, origin.y, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(surface);
        DeleteDC(memory);
    }
}

void RedrawFrames(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        // Only the frame (border and scroll bars): invalidating the window
        // would erase its client area on the screen before painting it again.
        if (GetWindowLongPtrW(child, GWL_STYLE) & WS_BORDER ||
            GetWindowLongPtrW(child, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))
            SendMessageW(child, WM_NCPAINT, 1, 0);
        RedrawFrames(child);
    }
}

// List views paint their rows again on the screen: Wine's list view leaves
// an owner-data list's rows out of its WM_PRINTCLIENT picture. Without an
// erase, the rows are drawn over the picture's own background.
void RepaintLists(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        wchar_t kind[32] = L"";
        GetClassNameW(child, kind, 32);
        if (lstrcmpiW(kind, L"SysListView32") == 0) {
            RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
        } else {
            RepaintLists(child);
        }
    }
}

}  // namespace

CPagePicture::CPagePicture(HWND window) : window(window) {
    if (!window || !IsWindowVisible(window)) return;
    GetClientRect(window, &client);
    HDC screen = GetDC(window);
    if (!screen) return;
    memory = CreateCompatibleDC(screen);
    surface = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(window, screen);
    oldSurface = SelectObject(memory, surface);
    PrintTree(window, memory);
}

CPagePicture::~CPagePicture() {
    if (!memory) return;
    SelectObject(memory, oldSurface);
    DeleteObject(surface);
    DeleteDC(memory);
}

void CPagePicture::Show() {
    if (!memory || !IsWindow(window)) return;
    // The window's DC is taken only now, over the children too: drawing the
    // controls may change what a DC taken earlier would show.
    HDC screen = GetDCEx(window, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    if (!screen) return;
    BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ReleaseDC(window, screen);
    // What the copy shows is what the windows would paint: nothing is left to paint.
    RedrawWindow(window, nullptr, nullptr, RDW_VALIDATE | RDW_NOERASE | RDW_NOFRAME | RDW_ALLCHILDREN);
    RedrawFrames(window);
    RepaintLists(window);
}
