#include "repair/DlgRescue.h"

#include <commctrl.h>

#include "app/PageStyle.h"
#include "res/resource.h"

CDlgRescue::CDlgRescue(CDEFApp& app) : CPage(IDD_RESCUE), app(app) {}

bool CDlgRescue::OnInit() {
    StyleTitle(title, hwnd);
    HWND list = Item(IDC_BACKUP_LIST);
    ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP,
                                        LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_INFOTIP);
    const wchar_t* columns[2] = {L"Name", L"Date and Time"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 240;
        column.pszText = const_cast<wchar_t*>(columns[c]);
        ListView_InsertColumn(list, c, &column);
    }
    StyleSmallButton(restoreButton, hwnd, IDC_PAGE_BUTTON, L"Restore");
    StyleSmallButton(removeButton, hwnd, IDC_REMOVE_BUTTON, L"Remove");
    return true;
}
