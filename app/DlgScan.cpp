#include "app/DlgScan.h"

#include "app/DEFApp.h"
#include "app/DEFDlg.h"
#include "app/PageStyle.h"
#include "app/WindowThreadCall.h"
#include "repair/FixJob.h"
#include "res/resource.h"

CDlgScan* CDlgScan::current = nullptr;

namespace {
// Fast enough to read as live, slow enough that label writes cost nothing.
const UINT_PTR kProgressTimer = 1;
const UINT kProgressIntervalMs = 30;
// The indicator's window text names its state for screen readers and tests.
const wchar_t kIndicatorDone[] = L"Done";
const wchar_t kIndicatorScanning[] = L"Scanning";
}  // namespace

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
    if (canStart != 1) return;
    // A new scan's groups are neither done nor scanning until it reaches them.
    for (CPictureEx& indicator : indicators) {
        if (!indicator.Exists()) continue;
        indicator.UnLoad();
        SetWindowTextW(indicator.Handle(), L"");
        InvalidateRect(indicator.Handle(), nullptr, TRUE);
    }
    latestTexts.TakeChanges();
    if (hwnd) SetTimer(hwnd, kProgressTimer, kProgressIntervalMs, nullptr);
    driver.StartScan();
}

int CDlgScan::StopScan() { return driver.StopScan(); }

void CDlgScan::OnTimer(UINT_PTR id) {
    if (id != kProgressTimer) return;
    ShowLatestTexts();
    if (!driver.ScanThreadRunning()) KillTimer(hwnd, kProgressTimer);
}

void CDlgScan::ShowLatestTexts() {
    for (const LabelText& change : latestTexts.TakeChanges()) SetDlgItemTextW(hwnd, change.id, change.text.c_str());
}

// The scan page's texts wait for the timer; the results page's few are sent at once.
void CDlgScan::SetText(ScanPage page, int controlId, const std::wstring& text) {
    if (page == kScanPage) {
        latestTexts.Set(controlId, text);
        return;
    }
    HWND target = mainWindow.ResultsPage().Handle();
    if (target) SetDlgItemTextW(target, controlId, text.c_str());
}

void CDlgScan::ShowProgressNow() {
    RunOnWindowThread(hwnd, [&] { ShowLatestTexts(); });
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
        RunOnWindowThread(hwnd, [&] {
            started = indicator->LoadPicture(IDR_SCAN_GIF, L"GIF") && indicator->Draw();
            SetWindowTextW(indicator->Handle(), kIndicatorScanning);
        });
    return started;
}

void CDlgScan::StopIndicator(int indicatorId) {
    CPictureEx* indicator = Indicator(indicatorId);
    if (!indicator) return;
    RunOnWindowThread(hwnd, [&] {
        if (!indicator->Exists()) return;
        indicator->Stop();
        indicator->UnLoad();
        // Nothing stays behind that looks like a spinner stopped half-way.
        SetWindowTextW(indicator->Handle(), L"");
        InvalidateRect(indicator->Handle(), nullptr, TRUE);
    });
}

void CDlgScan::ShowGroupDone(int indicatorId) {
    CPictureEx* indicator = Indicator(indicatorId);
    if (!indicator) return;
    RunOnWindowThread(hwnd, [&] {
        if (!indicator->Exists()) return;
        if (indicator->LoadPicture(IDR_DONE_GIF, L"GIF")) indicator->Draw();
        SetWindowTextW(indicator->Handle(), kIndicatorDone);
    });
}

void CDlgScan::ShowPage(int pageIndex) { mainWindow.ShowPage(pageIndex); }

void CDlgScan::MarkResultsFirstPaint() { mainWindow.ResultsPage().firstPaint = 1; }

void CDlgScan::ShowNoErrorsMessage() {
    RunOnWindowThread(hwnd, [&] {
        app.ShowMessage(mainWindow.Handle(), L"We found no registry errors on your computer.",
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
