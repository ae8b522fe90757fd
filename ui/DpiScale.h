// The scale a window is drawn at: its DPI (96 is 100 %), the picture scale
// that goes with it (pictures come at 100, 125, 150 and 200 %) and pixel
// constants scaled from the values they have at 96 DPI.
//
//   CDpiScale scale = CDpiScale::ForWindow(hwnd);
//   HBITMAP skin = scale.LoadPicture(IDB_SKIN);  font.lfHeight = scale.Pixels(13);
#pragma once

#include <windows.h>

// Sent by the main window to every window below it once its DPI changed
// (wParam the old DPI, lParam the new): controls reload their pictures and
// fonts, lists widen their columns.
const UINT WM_APP_SCALE_CHANGED = WM_APP + 40;

class CDpiScale {
public:
    static const int kBaseDpi = 96;
    // The picture scales in percent, in the order of their resource id steps.
    static const int kPictureScales[4];
    // How far apart a picture's ids at two scales lie: res/resource.h's
    // PICTURE_SCALE_STEP, which the resource script counts with.
    static const int kPictureIdStep = 10000;

    explicit CDpiScale(int dpi = kBaseDpi) : dpi(dpi > 0 ? dpi : kBaseDpi) {}

    // The DPI of the window's top-level window as it was last told
    // (WM_DPICHANGED, see Remember), else GetDpiForWindow where the system
    // has it (Windows 10 1607 on), else the screen's LOGPIXELSY.
    static CDpiScale ForWindow(HWND window);
    // Kept on the top-level window for ForWindow of every window under it.
    static void Remember(HWND topLevel, int dpi);
    // Before the top-level window is destroyed.
    static void Forget(HWND topLevel);

    int Dpi() const { return dpi; }
    // The smallest picture scale at or above this one (200 % above it).
    int PictureScale() const;
    // The resource id of the picture id (its 100 % id) at PictureScale.
    int PictureId(int id) const;
    // The picture id at PictureScale from the program's resources, decoded
    // now (the caller deletes it).
    HBITMAP LoadPicture(int id) const;
    // Its size in pixels, without decoding it.
    SIZE PictureSize(int id) const;
    // A length in pixels at 96 DPI (a font height, a column width, a margin) at this DPI.
    int Pixels(int pixelsAt96) const { return MulDiv(pixelsAt96, dpi, kBaseDpi); }

    // A system metric (a scroll bar's width) at this DPI: GetSystemMetricsForDpi
    // where the system has it (Windows 10 1607 on), else the system's value.
    int SystemMetric(int index) const;

    // A list view's columns widened or narrowed from one DPI to another.
    static void ScaleColumns(HWND list, int fromDpi, int toDpi);

private:
    int dpi;
};
