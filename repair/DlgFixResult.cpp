#include "repair/DlgFixResult.h"

#include "app/PageStyle.h"
#include "res/resource.h"

CDlgFixResult::CDlgFixResult(CDEFApp& app) : CPage(IDD_FIX_RESULT), app(app) {}

bool CDlgFixResult::OnInit() {
    StyleTitle(title, hwnd);
    StyleTotal(totalCaption, total, hwnd);
    SetItemText(IDC_TOTAL_COUNT, L"0");
    return true;
}
