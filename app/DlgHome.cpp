/*
 * Builds the start page from two pictures, a scan button and a line about the weekly scan. The
 * pictures are loaded for the window's scale, at the start and again when the scale changes, and
 * the page owns their bitmaps. The schedule line is asked of the application each time the page is
 * shown, and the button hands over to the host.
 */
#include "app/DlgHome.h"

#include "app/DEFApp.h"
#include "res/resource.h"
#include "ui/AccessibleName.h"
#include "ui/DpiScale.h"
#include "ui/PageHost.h"

CDlgHome::CDlgHome(CDEFApp& app, IPageHost& host) : CPage(IDD_HOME), app(app), host(host) {
    defaultButton = IDC_PAGE_BUTTON;
}

CDlgHome::~CDlgHome() {
    // The window goes first, so that no control still shows a bitmap when it is deleted.
    Destroy();
    if (banner) DeleteObject(banner);
    if (panel) DeleteObject(panel);
}

void CDlgHome::LoadPictures() {
    CDpiScale scale = CDpiScale::ForWindow(hwnd);
    const struct {
        int control, picture;
        // A reference to the member, so that storing the new handle below updates banner or panel
        // itself.
        HBITMAP& held;
    } pictures[] = {{IDC_HOME_BANNER, IDB_HOME_BANNER, banner}, {IDC_HOME_PANEL, IDB_HOME_PANEL, panel}};
    for (const auto& picture : pictures) {
        HBITMAP loaded = scale.LoadPicture(picture.picture);
        // A picture that fails to load leaves the one shown before in place, and its handle still
        // owned.
        if (!loaded) continue;
        // The static sizes itself to the picture; the one it loaded from the template stays its own.
        SendDlgItemMessageW(hwnd, picture.control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(loaded));
        // Deleted once the control has the new picture; before that it would still be drawing from
        // this one. On the first load there is none to delete.
        if (picture.held) DeleteObject(picture.held);
        picture.held = loaded;
    }
}

INT_PTR CDlgHome::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (message == WM_APP_SCALE_CHANGED) LoadPictures();
    return CPage::OnMessage(message, wParam, lParam, handled);
}

bool CDlgHome::OnInit() {
    LoadPictures();
    // The words drawn in the pictures, for screen readers.
    NameControl(Item(IDC_HOME_BANNER), L"Welcome to Veltrane. Keep your Windows registry clean, safe and fast.");
    NameControl(Item(IDC_HOME_PANEL),
                L"A backup is made before every repair. Restore any backup from the Rescue page. Scheduled weekly "
                L"scan keeps you up to date.");
    scanButton.Attach(hwnd, IDC_PAGE_BUTTON);
    scanButton.SetStyle(kButtonStyleBitmapIcon);
    scanButton.SetBitmaps(IDB_HOME_SCAN, IDB_HOME_SCAN_HOVER, IDB_HOME_SCAN_HOVER, IDB_HOME_SCAN_HOVER);
    scanButton.SetName(L"Start Scan");
    scanButton.SetTooltip(L"Scan the registry for errors now");
    // The panel picture's background and ink (tools/make-images.sh).
    scheduleLine.Attach(hwnd, IDC_HOME_SCHEDULE);
    scheduleLine.SetColors(RGB(0x33, 0x33, 0x33), RGB(0xEE, 0xF3, 0xF6));
    SetItemText(IDC_HOME_SCHEDULE, app.WeeklyScanSummary());
    return true;
}

void CDlgHome::OnShow(bool shown) {
    // The schedule may have changed while another page was shown, so the text set in OnInit is not
    // relied on.
    if (shown) SetItemText(IDC_HOME_SCHEDULE, app.WeeklyScanSummary());
    CPage::OnShow(shown);
}

bool CDlgHome::OnCommand(int id, int code, HWND control) {
    if (id != IDC_PAGE_BUTTON || code != BN_CLICKED) return CPage::OnCommand(id, code, control);
    host.StartScan();
    return true;
}
