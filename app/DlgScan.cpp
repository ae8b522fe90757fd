#include "app/DlgScan.h"

#include "app/DEFApp.h"
#include "app/DEFDlg.h"
#include "app/PageStyle.h"
#include "app/WindowThreadCall.h"
#include "repair/FixJob.h"
#include "res/resource.h"

CDlgScan* CDlgScan::current = nullptr;

CDlgScan::CDlgScan(CDEFApp& app, CDEFDlg& mainWindow)
    : CPage(IDD_SCAN),
      canStart(driver.canStart),
      running(driver.running),
      leaving(driver.leaving),
      app(app),
      mainWindow(mainWindow),
      driver(*this) {}

CDlgScan::~CDlgScan() {
    if (current == this) current = nullptr;
}

bool CDlgScan::OnInit() {
    StyleTitle(title, hwnd);
    StyleTotal(totalCaption, total, hwnd);
    StyleGroups(groupCaptions, groupTexts, groupCounts, hwnd);
    currentItem.Attach(hwnd, IDC_STATUS_TEXT);
    const int indicatorIds[3] = {IDC_GROUP1_INDICATOR, IDC_GROUP2_INDICATOR, IDC_GROUP3_INDICATOR};
    for (int g = 0; g < 3; ++g) indicators[g].Attach(hwnd, indicatorIds[g]);
    StyleSmallButton(stopButton, hwnd, IDC_PAGE_BUTTON, L"Stop Scan");
    current = this;
    canStart = 1;
    running = leaving = 0;
    return true;
}

bool CDlgScan::OnCommand(int id, int code, HWND control) {
    if (id == IDC_PAGE_BUTTON && code == BN_CLICKED) {
        StopScan();
        return true;
    }
    return CPage::OnCommand(id, code, control);
}

void CDlgScan::OnShow(bool shown) {
    SetItemText(IDC_TOTAL_COUNT, L"0");
    if (!shown) return;
    const int countIds[3] = {IDC_GROUP1_COUNT, IDC_GROUP2_COUNT, IDC_GROUP3_COUNT};
    for (int id : countIds) SetItemText(id, L"");
}

INT_PTR CDlgScan::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (ServeWindowThreadCall(message, lParam)) {
        handled = true;
        return 1;
    }
    return CPage::OnMessage(message, wParam, lParam, handled);
}

void CDlgScan::StartScan() {
    // The repair reads the lists that a scan rewrites.
    if (FixRunning()) {
        running = 0;
        return;
    }
    driver.StartScan();
}

int CDlgScan::StopScan() { return driver.StopScan(); }

// Window texts set from another thread are sent messages already.
void CDlgScan::SetText(ScanPage page, int controlId, const std::wstring& text) {
    HWND target = page == kScanPage ? hwnd : mainWindow.ResultsPage().Handle();
    if (target) SetDlgItemTextW(target, controlId, text.c_str());
}

CPictureEx* CDlgScan::Indicator(int indicatorId) {
    for (int g = 0; g < 3; ++g)
        if (kGroupIndicators[g] == indicatorId) return &indicators[g];
    return nullptr;
}

bool CDlgScan::StartIndicator(int indicatorId) {
    CPictureEx* indicator = Indicator(indicatorId);
    bool started = false;
    if (indicator)
        RunOnWindowThread(
            hwnd, [&] { started = indicator->Load(MAKEINTRESOURCEW(IDR_SCAN_GIF), L"GIF") && indicator->Draw(); });
    return started;
}

void CDlgScan::StopIndicator(int indicatorId) {
    CPictureEx* indicator = Indicator(indicatorId);
    if (!indicator) return;
    RunOnWindowThread(hwnd, [&] {
        if (!indicator->Exists()) return;
        indicator->Stop();
        indicator->UnLoad();
    });
}

void CDlgScan::ShowPage(int pageIndex) { mainWindow.ShowPage(pageIndex); }

void CDlgScan::MarkResultsFirstPaint() { mainWindow.ResultsPage().firstPaint = 1; }

void CDlgScan::ShowNoErrorsMessage() {
    RunOnWindowThread(hwnd, [&] {
        app.ShowMessage(mainWindow.Handle(), L"We have found no error code errors on your computer.",
                        MB_OK | MB_ICONINFORMATION);
    });
}

bool CDlgScan::ConfirmStop() {
    int answer = IDCANCEL;
    RunOnWindowThread(hwnd, [&] {
        answer = app.ShowMessage(mainWindow.Handle(), L"Are you sure you want to stop the scan?",
                                 MB_OKCANCEL | MB_ICONWARNING);
    });
    return answer == IDOK;
}
