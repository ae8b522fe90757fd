/*
 * Finds a window's DPI and chooses pictures, metrics and column widths to match. ForWindow tries
 * the value Remember left on the top-level window, then GetDpiForWindow, then the device context.
 * PictureScale rounds the DPI up to a picture scale, PictureId turns that into a resource id, and
 * LoadPicture and PictureSize both fall back to the 100 % id.
 */
#include "ui/DpiScale.h"

#include <commctrl.h>

#include "ui/Dialog.h"
#include "ui/PngPicture.h"

namespace {
const wchar_t kDpiProperty[] = L"Veltrane.Dpi";
}

const int CDpiScale::kPictureScales[4] = {100, 125, 150, 200};

CDpiScale CDpiScale::ForWindow(HWND window) {
    HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
    if (top) {
        int kept = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(top, kDpiProperty)));
        // A missing property reads as null, hence 0, which means that no DPI was remembered.
        if (kept > 0) return CDpiScale(kept);
        // Windows 7 and 8 lack it.
        using DpiForWindow = UINT(WINAPI*)(HWND);
        // Looked up at run time, since a direct import would keep the program from starting where
        // the function is absent. The static keeps the result after the first call.
        static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
        if (dpiForWindow) {
            UINT found = dpiForWindow(window);
            if (found > 0) return CDpiScale(static_cast<int>(found));
        }
    }
    HDC screen = GetDC(window);
    int found = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
    if (screen) ReleaseDC(window, screen);
    return CDpiScale(found);
}

void CDpiScale::Remember(HWND topLevel, int newDpi) {
    SetPropW(topLevel, kDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(newDpi)));
}

void CDpiScale::Forget(HWND topLevel) { RemovePropW(topLevel, kDpiProperty); }

int CDpiScale::PictureScale() const {
    for (int scale : kPictureScales) {
        // Compares scale / 100 with dpi / 96 without dividing. At 120 DPI the right side is 12000:
        // 100 gives 9600, too small, and 125 gives 12000, so 125 is chosen. At 240 DPI even 200
        // falls short and the last entry is returned.
        if (scale * kBaseDpi >= dpi * 100) return scale;
    }
    return kPictureScales[3];
}

int CDpiScale::PictureId(int id) const {
    int scale = PictureScale();
    for (int step = 0; step < 4; ++step) {
        // At 120 DPI the match is step 1, so id 130 becomes 10130.
        if (kPictureScales[step] == scale) return id + step * kPictureIdStep;
    }
    return id;
}

HBITMAP CDpiScale::LoadPicture(int id) const {
    HBITMAP bitmap = LoadPngPicture(CDialog::ResourceInstance(), PictureId(id));
    // A picture missing at this scale: the 100 % one rather than none.
    if (!bitmap) bitmap = LoadPngPicture(CDialog::ResourceInstance(), id);
    return bitmap;
}

SIZE CDpiScale::PictureSize(int id) const {
    SIZE size = PngPictureSize(CDialog::ResourceInstance(), PictureId(id));
    if (size.cx <= 0) size = PngPictureSize(CDialog::ResourceInstance(), id);
    return size;
}

int CDpiScale::SystemMetric(int index) const {
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    static const auto metricsForDpi = reinterpret_cast<MetricsForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    return metricsForDpi ? metricsForDpi(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

void CDpiScale::ScaleColumns(HWND list, int fromDpi, int toDpi) {
    if (fromDpi <= 0 || toDpi <= 0 || fromDpi == toDpi) return;
    HWND header = ListView_GetHeader(list);
    int count = header ? Header_GetItemCount(header) : 0;
    // Going from 96 to 144 DPI, a column of 100 pixels becomes 150.
    for (int c = 0; c < count; ++c)
        ListView_SetColumnWidth(list, c, MulDiv(ListView_GetColumnWidth(list, c), toDpi, fromDpi));
}
