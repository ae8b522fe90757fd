/*
 * Draws a push button from state pictures, an icon and a caption, and leaves painting to the
 * system while style is zero. Setters record their values and mostly just invalidate the window;
 * OnDrawItem later turns that state into pixels. WindowProc supplies the hover state and keeps the
 * selected and owner-drawn states from being undone by the system. Picture ids are kept beside the
 * loaded bitmaps, so that LoadBitmaps can load everything again when the scale changes.
 */
#include "ui/XButton.h"

#include <commctrl.h>

#include "ui/Dialog.h"
#include "ui/DpiScale.h"
#include "ui/HighContrast.h"

namespace {
const COLORREF kDisabledText = RGB(0x9A, 0x99, 0x94);  // light enough to read as unavailable
const COLORREF kIconKey = RGB(255, 0, 255);
// These values index both bitmaps and bitmapIds, in the order in which SetBitmaps takes its
// arguments.
enum { kNormal, kHover, kPressed, kDisabled };

// Gives {0, 0} for a null bitmap, which OnDrawItem relies on to skip a missing icon.
SIZE BitmapDimensions(HBITMAP bitmap) {
    BITMAP info = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void DrawBitmap(HDC target, HBITMAP bitmap, int x, int y) {
    if (!bitmap) return;
    SIZE size = BitmapDimensions(bitmap);
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(target, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}
}  // namespace

CXButton::~CXButton() {
    // The tooltip may already have been destroyed along with its owner window, hence the IsWindow
    // check.
    if (tooltip && IsWindow(tooltip)) DestroyWindow(tooltip);
    FreeBitmaps();
    if (icon) DeleteObject(icon);
}

// Picture may put one handle in several slots, so each handle is deleted only at its first slot.
// If slots 1 and 2 share a bitmap, i = 1 deletes it and i = 2 finds it at j = 1 and skips it. The
// slots are cleared only after the loop, because the comparison needs the old values.
void CXButton::FreeBitmaps() {
    for (int i = 0; i < 4; ++i) {
        bool shared = false;
        for (int j = 0; j < i; ++j) shared = shared || bitmaps[j] == bitmaps[i];
        if (bitmaps[i] && !shared) DeleteObject(bitmaps[i]);
    }
    for (HBITMAP& bitmap : bitmaps) bitmap = nullptr;
}

// Loads a state's picture the first time it is drawn. A state with the same id as one already
// loaded shares its handle. An id of zero gives null, and a failed load stays null and is tried
// again at the next drawing.
HBITMAP CXButton::Picture(int state) {
    if (bitmaps[state] || !bitmapIds[state]) return bitmaps[state];
    for (int i = 0; i < 4; ++i) {
        if (i != state && bitmapIds[i] == bitmapIds[state] && bitmaps[i]) return bitmaps[state] = bitmaps[i];
    }
    return bitmaps[state] = CDpiScale::ForWindow(hwnd).LoadPicture(bitmapIds[state]);
}

void CXButton::Repaint() const {
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

// Applies a style that was set before there was a window, when SetStyle could only store it.
void CXButton::OnAttach() {
    if (style) SetStyle(style);
}

void CXButton::SetStyle(int newStyle) {
    style = newStyle;
    if (!hwnd) return;
    // The button type is a value within BS_TYPEMASK, not a set of separate flags, so the old type
    // is cleared before the new one is put in.
    LONG_PTR bits = GetWindowLongPtrW(hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(BS_TYPEMASK);
    SetWindowLongPtrW(hwnd, GWL_STYLE, bits | (style ? BS_OWNERDRAW : BS_PUSHBUTTON));
    Repaint();
}

void CXButton::SetBitmaps(int normal, int hover, int pressed, int disabled) {
    const int ids[4] = {normal, hover, pressed, disabled};
    for (int i = 0; i < 4; ++i) bitmapIds[i] = ids[i];
    LoadBitmaps();
}

// Drops the loaded pictures and sizes the button to its normal picture. The state pictures come
// back on demand through Picture, while the icon is loaded at once because the layout needs its
// size.
void CXButton::LoadBitmaps() {
    FreeBitmaps();
    CDpiScale scale = CDpiScale::ForWindow(hwnd);
    bitmapSize = bitmapIds[kNormal] ? scale.PictureSize(bitmapIds[kNormal]) : SIZE{0, 0};
    if (hwnd && bitmapSize.cx > 0) {
        SetWindowPos(hwnd, nullptr, 0, 0, bitmapSize.cx, bitmapSize.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (icon) DeleteObject(icon);
    icon = iconId ? scale.LoadPicture(iconId) : nullptr;
    iconSize = BitmapDimensions(icon);
    Repaint();
}

// The id is remembered so that LoadBitmaps can fetch the icon again at another scale.
void CXButton::SetIcon(int bitmapId) {
    iconId = bitmapId;
    if (icon) DeleteObject(icon);
    icon = bitmapId ? CDpiScale::ForWindow(hwnd).LoadPicture(bitmapId) : nullptr;
    iconSize = BitmapDimensions(icon);
    Repaint();
}

void CXButton::SetFont(int height, const std::wstring& face, int weight) {
    customFont = true;
    fontHeight = height;
    fontFace = face;
    fontWeight = weight;
    Repaint();
}

void CXButton::SetTextColors(COLORREF normal, COLORREF hover) {
    textColor = normal;
    hoverColor = hover;
    Repaint();
}

// The offset is kept unscaled and goes through scale.Pixels at each drawing. Nothing is repainted
// here.
void CXButton::SetCaptionOffset(int x, int y) { captionOffset = POINT{x, y}; }

// The drawn caption and the window text are separate: this sets both, while SetName changes only
// the window text.
void CXButton::SetCaption(const std::wstring& text) {
    caption = text;
    SetName(text);
    Repaint();
}

void CXButton::SetName(const std::wstring& text) {
    if (hwnd) SetWindowTextW(hwnd, text.c_str());
}

// The field must change before the message is sent, because WindowProc turns any BM_SETSTATE into
// TRUE while selected is set. In the other order, FALSE could not release the button.
void CXButton::SetSelected(bool select) {
    selected = select;
    if (hwnd) SendMessageW(hwnd, BM_SETSTATE, select ? TRUE : FALSE, 0);
}

// The button keeps its own flag beside the window's state; OnDrawItem draws it as available only
// when both agree.
void CXButton::Enable(bool enable) {
    enabled = enable;
    Repaint();
    if (hwnd) EnableWindow(hwnd, enable);
}

// The first call creates the tooltip and later ones update its text. Without a window it does
// nothing, and an empty text is replaced by the window text.
void CXButton::SetTooltip(const std::wstring& text, bool show) {
    if (!hwnd) return;
    tooltipText = text.empty() ? Text() : text;
    if (!tooltip) {
        tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, nullptr, nullptr);
        if (!tooltip) return;
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        // TTF_IDISHWND says that uId is a window handle, and TTF_SUBCLASS lets the tooltip watch
        // the button's mouse messages itself, so nothing has to be relayed.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = GetParent(hwnd);
        tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
        tool.lpszText = const_cast<wchar_t*>(tooltipText.c_str());
        SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 250);
    } else {
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_IDISHWND;
        // The tool is found by its hwnd and uId together, so both must match those given when it
        // was added.
        tool.hwnd = GetParent(hwnd);
        tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
        tool.lpszText = const_cast<wchar_t*>(tooltipText.c_str());
        SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageW(tooltip, TTM_ACTIVATE, show ? TRUE : FALSE, 0);
}

// Starts from the window's own font, so what is not overridden stays as the dialog has it. A
// custom font or the bitmap-icon style replaces face, height and weight. The caller must delete
// the result.
HFONT CXButton::MakeCaptionFont() const {
    LOGFONTW font = {};
    HFONT windowFont = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    if (!windowFont) windowFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    GetObjectW(windowFont, sizeof(font), &font);
    if (customFont || style == kButtonStyleBitmapIcon) {
        lstrcpynW(font.lfFaceName, customFont ? fontFace.c_str() : L"Verdana", LF_FACESIZE);
        font.lfHeight = CDpiScale::ForWindow(hwnd).Pixels(customFont ? fontHeight : -12);
        font.lfWeight = customFont ? fontWeight : FW_LIGHT;
    }
    return CreateFontIndirectW(&font);
}

// Composes the button in a memory bitmap and copies it to the screen in one step, so the layers
// don't flicker. Returns false without drawing when no style is set.
bool CXButton::OnDrawItem(DRAWITEMSTRUCT& item) {
    if (!style) return false;
    RECT area = item.rcItem;
    int width = area.right - area.left, height = area.bottom - area.top;
    HDC memory = CreateCompatibleDC(item.hDC);
    HBITMAP surface = CreateCompatibleBitmap(item.hDC, width, height);
    HGDIOBJ oldSurface = SelectObject(memory, surface);

    bool pressed = (item.itemState & ODS_SELECTED) != 0;
    COLORREF color = textColor;
    const bool plain = CHighContrast::On();
    if (plain) {
        // The system's button colours, framed; the words drawn in a picture come from the window text.
        bool lit = enabled && (hovering || pressed || selected);
        // Hovering, pressed and selected all look the same here, and a disabled button is not lit.
        HBRUSH face = CreateSolidBrush(GetSysColor(lit ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        RECT whole = {0, 0, width, height};
        FillRect(memory, &whole, face);
        DeleteObject(face);
        HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
        FrameRect(memory, &whole, frame);
        DeleteObject(frame);
        color = GetSysColor(!enabled || (item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                            : lit                                       ? COLOR_HIGHLIGHTTEXT
                                                                        : COLOR_BTNTEXT);
    } else if (enabled && !(item.itemState & ODS_DISABLED)) {
        // The pictures are laid over each other, with pressed last. A state without a picture
        // draws nothing, so the layer below stays visible while the text colour still changes.
        DrawBitmap(memory, Picture(kNormal), 0, 0);
        if (hovering) {
            DrawBitmap(memory, Picture(kHover), 0, 0);
            color = hoverColor;
        }
        if (pressed) {
            DrawBitmap(memory, Picture(kPressed), 0, 0);
            color = hoverColor;
        }
    } else {
        HBITMAP disabled = Picture(kDisabled);
        // Without a disabled picture the normal one is used, and only the grey caption shows the
        // state.
        DrawBitmap(memory, disabled ? disabled : Picture(kNormal), 0, 0);
        color = kDisabledText;
    }

    HFONT font = MakeCaptionFont();
    HGDIOBJ oldFont = SelectObject(memory, font);
    const std::wstring shown = plain && caption.empty() ? Text() : caption;
    SIZE captionSize = {0, 0};
    // The caption font must already be selected, because the size is measured with the font in the
    // device context.
    GetTextExtentPoint32W(memory, shown.c_str(), static_cast<int>(shown.size()), &captionSize);
    // Other styles get an empty icon area, so an icon that is loaded is neither laid out nor
    // drawn.
    SIZE iconArea = style == kButtonStyleBitmapIcon ? iconSize : SIZE{0, 0};
    CDpiScale scale = CDpiScale::ForWindow(hwnd);
    POINT offset = {scale.Pixels(captionOffset.x), scale.Pixels(captionOffset.y)};
    CaptionLayout layout = LayOutCaption(style, SIZE{width, height}, captionSize, iconArea, offset, scale.Dpi());
    if (icon && iconArea.cx > 0) {
        HDC source = CreateCompatibleDC(memory);
        HGDIOBJ old = SelectObject(source, icon);
        // gdi32's own export: msimg32, which forwards to it, is no KnownDLL.
        GdiTransparentBlt(memory, layout.iconOrigin.x, layout.iconOrigin.y, iconSize.cx, iconSize.cy, source, 0, 0,
                          iconSize.cx, iconSize.cy, kIconKey);
        SelectObject(source, old);
        DeleteDC(source);
    }
    if (shield) {
        // Left of the words, as a system button shows it; the stock icon at the small size.
        const int side = scale.Pixels(16);
        // An icon loaded with LR_SHARED belongs to the system and must not be destroyed here.
        HICON shieldIcon = static_cast<HICON>(
            LoadImageW(nullptr, MAKEINTRESOURCEW(32518) /* IDI_SHIELD */, IMAGE_ICON, side, side, LR_SHARED));
        // The left edge is held at the margin when the words start too close to it. With sizes
        // unscaled, text at 30 puts the shield at 30 - 16 - 4 = 10, while text at 10 would give
        // -10 and is raised to 4.
        int left = layout.text.left - side - scale.Pixels(4);
        if (left < scale.Pixels(4)) left = scale.Pixels(4);
        if (shieldIcon) DrawIconEx(memory, left, (height - side) / 2, shieldIcon, side, side, 0, nullptr, DI_NORMAL);
    }
    if (!shown.empty()) {
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, color);
        RECT textArea = layout.text;
        UINT format = layout.format;
        // Window text standing in for an empty caption is centred over the whole button, not
        // placed by the caption layout.
        if (plain && caption.empty()) {
            textArea = RECT{0, 0, width, height};
            format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
        }
        DrawTextW(memory, shown.c_str(), static_cast<int>(shown.size()), &textArea, format);
    }
    // GDI does not delete an object that is still selected, so the old font goes back first; the
    // same holds for the surface below.
    SelectObject(memory, oldFont);
    DeleteObject(font);
    // The cue is inset by 3 on each side, so the size check keeps its rectangle from collapsing: a
    // width of 9 leaves 3.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT) && width > 8 && height > 8) {
        RECT cue = {3, 3, width - 3, height - 3};
        SetTextColor(memory, RGB(0, 0, 0));
        SetBkColor(memory, RGB(255, 255, 255));
        DrawFocusRect(memory, &cue);
    }

    BitBlt(item.hDC, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldSurface);
    DeleteObject(surface);
    DeleteDC(memory);
    return true;
}

LRESULT CXButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // OnDrawItem covers the whole button, so erasing first would only cause flicker.
            if (style) return 1;
            break;
        case BM_SETSTATE:
            // The button of the current section stays pressed through clicks.
            if (selected) wParam = TRUE;
            break;
        case BM_SETSTYLE:
            // The dialog manager moves the default-button style around; keep owner drawing.
            if (style) wParam = (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW;
            break;
        case WM_MOUSEMOVE:
            // One request lasts until the mouse leaves, and tracking stops each further move from
            // asking again. The hover time of 1 ms makes WM_MOUSEHOVER arrive almost at once;
            // hovering is set there, not here.
            if (!tracking) {
                TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, hwnd, 1};
                tracking = TrackMouseEvent(&track) != FALSE;
            }
            break;
        case WM_MOUSEHOVER:
            hovering = true;
            if (tooltip) SetTooltip(tooltipText);
            Repaint();
            break;
        case WM_MOUSELEAVE:
            hovering = false;
            // Leaving ends the tracking request, so the next move must be free to start a new one.
            tracking = false;
            Repaint();
            break;
        case WM_APP_SCALE_CHANGED:
            LoadBitmaps();
            return 0;
    }
    return Default(message, wParam, lParam);
}

// The field drives the shield that OnDrawItem paints, and the message tells the system button for
// when it paints itself. An unchanged value returns early and saves a repaint.
void CXButton::SetElevationRequired(bool required) {
    if (shield == required) return;
    shield = required;
    if (hwnd) SendMessageW(hwnd, BCM_SETSHIELD, 0, required ? TRUE : FALSE);
    Repaint();
}
