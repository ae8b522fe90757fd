#include "ui/Page.h"

CPage::CPage(int templateId) : CDialog(templateId) { backgroundBrush = CreateSolidBrush(RGB(255, 255, 255)); }

CPage::~CPage() {
    Destroy();
    DeleteObject(backgroundBrush);
}

void CPage::OnCancel() {
    HWND parent = GetParent(hwnd);
    if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}
