/*
 * Dresses the three group lines: for each group it attaches the caption, text and count, fills in
 * the scan's wording and links the count to its caption. The count's number is not set here.
 */
#include "app/ScanGroupStyle.h"

#include "res/resource.h"
#include "scan/ScanResult.h"
#include "ui/AccessibleName.h"
#include "ui/PageStyle.h"

void StyleGroups(CFontStatic (&captions)[3], CFontStatic (&texts)[3], CFontStatic (&counts)[3], HWND page) {
    const int captionIds[3] = {IDC_GROUP1_CAPTION, IDC_GROUP2_CAPTION, IDC_GROUP3_CAPTION};
    const int textIds[3] = {IDC_GROUP1_TEXT, IDC_GROUP2_TEXT, IDC_GROUP3_TEXT};
    const int countIds[3] = {IDC_GROUP1_COUNT, IDC_GROUP2_COUNT, IDC_GROUP3_COUNT};
    // Within a pass the naming must stay last, because it takes the handles of both the caption
    // and the count, which exist once they are attached. Index g is 0 to 2 while the scan's groups
    // are 1 to 3.
    for (int g = 0; g < 3; ++g) {
        captions[g].Attach(page, captionIds[g]);
        SetDlgItemTextW(page, captionIds[g], ScanGroupName(g + 1));
        SetDlgItemTextW(page, textIds[g], ScanGroupText(g + 1));
        captions[g].SetFont(L"Verdana", 18, RGB(0, 0, 0), CFontStatic::kBold);
        texts[g].Attach(page, textIds[g]);
        texts[g].SetFont(L"Verdana", 14, RGB(0, 0, 0), 0);
        counts[g].Attach(page, countIds[g]);
        counts[g].SetFont(L"Verdana", 18, kCountColor, CFontStatic::kBold | CFontStatic::kCentred);
        // Read with its group ("User Related Errors: 827").
        NameControlByCaption(counts[g].Handle(), captions[g].Handle());
    }
}
