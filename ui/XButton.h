// A push button painted from four state bitmaps (normal, hover, pressed,
// disabled) with its caption, and in style 5 an icon bitmap, drawn over them;
// the keyboard focus shows as a dotted frame. The bitmaps, font and margins
// follow the window's scale (CDpiScale), again when it changes. A picture is
// decoded when the button first draws it (a page never shown costs none),
// and a picture named for several states is decoded once.
//
//   CXButton fix;  fix.Attach(page, 1001);  fix.SetStyle(5);  fix.SetBitmaps(602, 603, 603, 603);
#pragma once

#include <string>

#include "ui/CaptionLayout.h"
#include "ui/Control.h"

class CXButton : public CControl {
public:
    CXButton() {}
    ~CXButton() override;

    // Non-zero: owner-drawn in that style; zero: the system draws it again.
    void SetStyle(int style);
    // Picture ids at 100 % (the button takes them at its window's scale).
    void SetBitmaps(int normal, int hover, int pressed, int disabled);
    void SetIcon(int bitmapId);
    // height in pixels at 96 DPI.
    void SetFont(int height, const std::wstring& face, int weight);
    void SetTextColors(COLORREF normal, COLORREF hover);
    void SetCaptionOffset(int x, int y);
    // The caption drawn on the button; it is also the button's name.
    void SetCaption(const std::wstring& text);
    // The window text, which screen readers say; nothing draws it.
    void SetName(const std::wstring& text);
    // A selected button looks and reports itself pressed (BM_GETSTATE gives
    // BST_PUSHED), for example the navigation button of the current section.
    void SetSelected(bool selected);
    bool Selected() const { return selected; }
    void Enable(bool enable);
    // An empty text takes the window text.
    void SetTooltip(const std::wstring& text, bool show = true);
    // The system's shield before the caption: the click asks for
    // administrator rights (BCM_SETSHIELD too, for what reads the button).
    void SetElevationRequired(bool required);

    SIZE BitmapSize() const { return bitmapSize; }
    bool Hovering() const { return hovering; }
    bool OnDrawItem(DRAWITEMSTRUCT& item) override;

private:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnAttach() override;
    HFONT MakeCaptionFont() const;
    void FreeBitmaps();
    // Sizes the button to its picture at the window's scale; decodes nothing.
    void LoadBitmaps();
    HBITMAP Picture(int state);
    void Repaint() const;

    int style = 0;
    int bitmapIds[4] = {};
    HBITMAP bitmaps[4] = {};
    SIZE bitmapSize = {0, 0};
    int iconId = 0;
    HBITMAP icon = nullptr;
    SIZE iconSize = {0, 0};
    std::wstring caption;
    bool customFont = false;
    std::wstring fontFace = L"Verdana";
    int fontHeight = -12;
    int fontWeight = FW_NORMAL;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF hoverColor = RGB(0, 0, 0);
    POINT captionOffset = {0, 0};
    bool enabled = true;
    bool hovering = false;
    bool tracking = false;
    bool selected = false;
    bool shield = false;
    HWND tooltip = nullptr;
    std::wstring tooltipText;
};
