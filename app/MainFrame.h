// The main window's frame, apart from what it shows: the skin with its
// rounded corners and the window's icons, the edges and corners that resize
// it (hit test), its smallest and maximised sizes, maximise and restore, the
// drag by its body, the title buttons' places, and the new layout when the
// DPI changes. The window hands it its messages first; the page area it
// computes goes to the pages through IFramedPages.
//
//   frame.Attach(hwnd, *this);  ...  frame.Measure(pageFrame);  ...
//   in the window's procedure:  if (frame.OnMessage(message, wParam, lParam, result)) return result;
#pragma once

#include <windows.h>

#include <vector>

#include "ui/DpiScale.h"
#include "ui/GdiHandles.h"
#include "ui/WindowSkin.h"
#include "ui/XButton.h"

// Posted by WM_DPICHANGED once the dialog manager has laid the window out at
// the new DPI: the pictures, fonts and pages follow (wParam the old DPI).
const UINT WM_APP_APPLY_SCALE = WM_APP + 14;

class IFramedPages {
public:
    // The page area moved or changed its size: the pages take it.
    virtual void PlacePages(const RECT& pageArea) = 0;
    // The scale changed: the pages lay their controls out again.
    virtual void LayOutPagesAgain() = 0;

protected:
    ~IFramedPages() = default;
};

class CMainFrame {
public:
    // At the window's creation: icons, scale, background, font and skin.
    void Attach(HWND window, IFramedPages& pages);
    // Once the template's controls and the title buttons exist: the designed
    // size and page area (the frame control's rectangle), the grips.
    void Measure(const RECT& pageFrame);
    // A button on the title band keeps its distance from the right edge;
    // own: a button the window made, placed at the scale's top.
    void AddTitleButton(CXButton& button, bool own);
    // The button that maximises and restores, its picture following the state.
    void SetMaximizeButton(CXButton& button) { maximizeButton = &button; }
    // Buttons drawn in the frame's caption font, set again when it changes.
    void UseCaptionFont(CXButton& button);

    // True when the frame handled the message; result is the answer.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    void Minimize();
    void ToggleMaximized();

    const CDpiScale& Scale() const { return scale; }
    HBRUSH Background() const { return darkBrush.Get(); }
    HFONT CaptionFont() const { return font.Get(); }
    const RECT& PageArea() const { return pageRect; }

    // The title buttons' places at 96 DPI: their left edges from the right edge, their top.
    static const int kCloseFromRight = 48;
    static const int kMaximizeFromRight = 81;
    static const int kMinimizeFromRight = 114;
    static const int kTitleButtonTop = 2;

private:
    void LoadScaled();
    // The page area and the title buttons for a client area of that size;
    // the maximise button shows what it does now.
    void LayOut(int width, int height);
    // Which edge or corner a client point resizes the window from, or 0.
    int ResizeEdgeAt(POINT at) const;
    void LimitSize(MINMAXINFO& limits) const;
    void BeginDrag(POINT click);
    void EndDrag();
    void Paint();
    void PlaceTitleButtons(int width);
    void OnDpiChanged(int dpi, const RECT& suggested);
    void ApplyScale(int oldDpi);
    // Where the system did not lay the dialogs out at the new DPI itself.
    void LayOutDialogsAgain(int oldDpi);
    RECT ClientRect() const;

    HWND hwnd = nullptr;
    IFramedPages* pages = nullptr;
    CDpiScale scale;
    CWindowSkin skin;
    GdiObject<HBRUSH> darkBrush;
    GdiObject<HFONT> font;
    OwnedIcon bigIcon, smallIcon;
    // The dialog fonts made for a DPI this window laid itself out for.
    std::vector<GdiObject<HFONT>> dialogFonts;
    RECT pageRect = {};
    // The window as the template lays it out (its smallest size), and the
    // page area there; the page area grows with the window.
    SIZE designedSize = {0, 0};
    RECT designedPageRect = {};
    // The page frame as it was when the DPI changed (see ApplyScale).
    RECT frameBeforeChange = {};
    struct TitlePlace {
        CXButton* button;
        int fromRight;
        bool ownTop;  // a button the window made, not one of the template's
    };
    std::vector<TitlePlace> titlePlaces;
    std::vector<CXButton*> captionFontButtons;
    CXButton* maximizeButton = nullptr;
    bool showingMaximized = false;

    bool dragging = false;
    POINT dragPoint = {};
    // Pixels at 96 DPI.
    int border = 4;
    int corner = 3;
    // How far in from the edges a press resizes the window, and how far
    // along an edge from a corner it takes the corner.
    int resizeBorder = 4;
    int resizeCorner = 12;
};
