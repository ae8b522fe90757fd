/*
 * Binds a page's dialog controls to the wrapper objects the caller passes in and gives them the
 * shared fonts, colours and bitmaps. Each function attaches a wrapper to its control by ID before
 * it sets that wrapper's look. Group names and explanations come from the scan code, while the
 * counts get their look here but no text.
 */
#include "app/PageStyle.h"

#include "res/resource.h"
#include "scan/ScanResult.h"

void StyleTitle(CFontStatic& title, HWND page) {
    title.Attach(page, IDC_PAGE_TITLE);
    title.SetFont(L"Verdana", 24, kTitleColor, CFontStatic::kBold);
}

void StyleTotal(CFontStatic& caption, CFontStatic& count, HWND page) {
    caption.Attach(page, IDC_TOTAL_CAPTION);
    caption.SetFont(L"Verdana", 18, kCountColor, CFontStatic::kBold);
    count.Attach(page, IDC_TOTAL_COUNT);
    count.SetFont(L"Verdana", 40, kCountColor, CFontStatic::kBold | CFontStatic::kCentred);
}

// One index picks a group's caption, text and count, so the three ID arrays must keep the same
// group order.
void StyleGroups(CFontStatic (&captions)[3], CFontStatic (&texts)[3], CFontStatic (&counts)[3], HWND page) {
    const int captionIds[3] = {IDC_GROUP1_CAPTION, IDC_GROUP2_CAPTION, IDC_GROUP3_CAPTION};
    const int textIds[3] = {IDC_GROUP1_TEXT, IDC_GROUP2_TEXT, IDC_GROUP3_TEXT};
    const int countIds[3] = {IDC_GROUP1_COUNT, IDC_GROUP2_COUNT, IDC_GROUP3_COUNT};
    // The arrays start at 0 but the scan's groups at 1: g = 0 pairs IDC_GROUP1_CAPTION with
    // ScanGroupName(1).
    for (int g = 0; g < 3; ++g) {
        captions[g].Attach(page, captionIds[g]);
        SetDlgItemTextW(page, captionIds[g], ScanGroupName(g + 1));
        SetDlgItemTextW(page, textIds[g], ScanGroupText(g + 1));
        captions[g].SetFont(L"Verdana", 18, RGB(0, 0, 0), CFontStatic::kBold);
        texts[g].Attach(page, textIds[g]);
        texts[g].SetFont(L"Verdana", 14, RGB(0, 0, 0), 0);
        counts[g].Attach(page, countIds[g]);
        counts[g].SetFont(L"Verdana", 18, kCountColor, CFontStatic::kBold | CFontStatic::kCentred);
    }
}

void StyleSmallButton(CXButton& button, HWND page, int id, const wchar_t* caption) {
    button.Attach(page, id);
    button.SetStyle(kButtonStyleBitmapIcon);
    // Disabled, the plain picture with grey text: the hover picture would read as pointed at.
    button.SetBitmaps(IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER, IDB_SMALL_BUTTON_HOVER, 0);
    button.SetTextColors(RGB(0x33, 0x33, 0x33), RGB(0x33, 0x99, 0xFF));
    button.SetFont(-13, L"Verdana", FW_BOLD);
    button.SetCaption(caption);
    button.SetTooltip(caption);
}
