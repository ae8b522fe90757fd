#include "ui/PageStyle.h"

#include "ui/AccessibleName.h"

void StyleTitle(CFontStatic& title, HWND page, int id) {
    title.Attach(page, id);
    title.SetFont(L"Verdana", 24, kTitleColor, CFontStatic::kBold);
}

void StyleTotal(CFontStatic& caption, CFontStatic& count, HWND page, int captionId, int countId) {
    caption.Attach(page, captionId);
    caption.SetFont(L"Verdana", 18, kCountColor, CFontStatic::kBold);
    count.Attach(page, countId);
    count.SetFont(L"Verdana", 40, kCountColor, CFontStatic::kBold | CFontStatic::kCentred);
    // Read with its caption ("Total Errors Found: 827"), not as a bare number.
    NameControlByCaption(count.Handle(), caption.Handle());
}

void StyleSmallButton(CXButton& button, HWND page, int id, const wchar_t* caption, int picture, int hoverPicture) {
    button.Attach(page, id);
    button.SetStyle(kButtonStyleBitmapIcon);
    // Disabled, the plain picture with grey text: the hover picture would read as pointed at.
    button.SetBitmaps(picture, hoverPicture, hoverPicture, 0);
    button.SetTextColors(RGB(0x33, 0x33, 0x33), RGB(0x33, 0x99, 0xFF));
    button.SetFont(-13, L"Verdana", FW_BOLD);
    button.SetCaption(caption);
    button.SetTooltip(caption);
}
