#include "app/DlgScan.h"

#include "app/DEFApp.h"
#include "app/DlgScanResult.h"
#include "app/ScanGroupStyle.h"
#include "repair/FixJob.h"
#include "res/resource.h"
#include "ui/AccessibleName.h"
#include "ui/PageHost.h"
#include "ui/PageIndex.h"
#include "ui/PageStyle.h"

namespace {
// Fast enough to read as live, slow enough that label writes cost nothing.
const UINT_PTR kProgressTimer = 1;
const UINT kProgressIntervalMs = 30;
// The indicator's window text names its state for screen readers and tests.
const wchar_t kIndicatorDone[] = L"Done";
const wchar_t kIndicatorScanning[] = L"Scanning";
}  // namespace

CDlgScan::CDlgScan(CDEFApp& app, IPageHost& host)
    : CPage(IDD_SCAN),
      canStart(driver.canStart),
      running(driver.running),
      leaving(driver.leaving),
      app(app),
      host(host),
      driver(*this) {}

CDlgScan::~CDlgScan() {}  // the driver, destroyed first, joins the scan thread

bool CDlgScan::OnInit() {
    StyleTitle(title, hwnd, IDC_PAGE_TITLE);
    StyleTotal(totalCaption, total, hwnd, IDC_TOTAL_CAPTION, IDC_TOTAL_COUNT);
    StyleGroups(groupCaptions, groupTexts, groupCounts, hwnd);
    currentItem.Attach(hwnd, IDC_STATUS_TEXT);
    const int indicatorIds[3] = {IDC_GROUP1_INDICATOR, IDC_GROUP2_INDICATOR, IDC_GROUP3_INDICATOR};
    const int captionIds[3] = {IDC_GROUP1_CAPTION, IDC_GROUP2_CAPTION, IDC_GROUP3_CAPTION};
    for (int g = 0; g < 3; ++g) {
        indicators[g].Attach(hwnd, indicatorIds[g]);
        NameControlByCaption(Item(indicatorIds[g]), Item(captionIds[g]));
    }
    StyleSmallButton(stopButton, hwnd, IDC_PAGE_BUTTON, L"Stop Scan", IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER);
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

int CDlgScan::StopScan(bool leavingAfter) { return driver.StopScan(leavingAfter); }

void CDlgScan::OnTimer(UINT_PTR id) {
    if (id != kProgressTimer) return;
    ShowLatestTexts();
    if (!driver.ScanThreadRunning()) KillTimer(hwnd, kProgressTimer);
}

void CDlgScan::ShowLatestTexts() {
    for (const LabelText& change : latestTexts.TakeChanges()) SetDlgItemTextW(hwnd, change.id, change.text.c_str());
}

// The scan page's texts wait for the timer; the results page's few are sent at once.
void CDlgScan::Started() {
    latestTexts.Set(IDC_TOTAL_COUNT, L"0");
    latestTexts.Set(IDC_STATUS_TEXT, L"");
    host.Flags().resultsFirstPaint = 1;
    const int countIds[3] = {IDC_GROUP1_COUNT, IDC_GROUP2_COUNT, IDC_GROUP3_COUNT};
    for (int id : countIds) latestTexts.Set(id, L"");
}

void CDlgScan::ItemExamined(const std::wstring& item) { latestTexts.Set(IDC_STATUS_TEXT, item); }

void CDlgScan::CountsChanged(int group, int groupCount, int totalCount) {
    const int countIds[3] = {IDC_GROUP1_COUNT, IDC_GROUP2_COUNT, IDC_GROUP3_COUNT};
    latestTexts.Set(countIds[group - 1], std::to_wstring(groupCount));
    latestTexts.Set(IDC_TOTAL_COUNT, std::to_wstring(totalCount));
}

void CDlgScan::GroupFigure(int group, int findings, GroupCoverage coverage) {
    const int countIds[3] = {IDC_GROUP1_COUNT, IDC_GROUP2_COUNT, IDC_GROUP3_COUNT};
    const int id = countIds[group - 1];
    std::wstring text = GroupFigureText(findings, coverage);
    host.Post([this, id, text] {
        HWND target = host.ResultsPage().Handle();
        if (target) SetDlgItemTextW(target, id, text.c_str());
    });
}

void CDlgScan::CheckEnded() {
    host.Post([this] { ShowLatestTexts(); });
}

CPictureEx* CDlgScan::Indicator(int group) { return group >= 1 && group <= 3 ? &indicators[group - 1] : nullptr; }

bool CDlgScan::GroupStarted(int group) {
    CPictureEx* indicator = Indicator(group);
    if (!indicator) return false;
    return host.Post([indicator] {
        if (!indicator->Exists()) return;
        if (indicator->LoadPicture(IDR_SCAN_GIF, L"GIF")) indicator->Draw();
        SetWindowTextW(indicator->Handle(), kIndicatorScanning);
    });
}

// Also on the window thread itself (StopScan): the post keeps the order
// behind what the scan thread posted before.
void CDlgScan::GroupEnded(int group) {
    CPictureEx* indicator = Indicator(group);
    if (!indicator) return;
    host.Post([indicator] {
        if (!indicator->Exists()) return;
        indicator->Stop();
        indicator->UnLoad();
        // Nothing stays behind that looks like a spinner stopped half-way.
        SetWindowTextW(indicator->Handle(), L"");
        InvalidateRect(indicator->Handle(), nullptr, TRUE);
    });
}

void CDlgScan::GroupFinished(int group) {
    CPictureEx* indicator = Indicator(group);
    if (!indicator) return;
    host.Post([indicator] {
        if (!indicator->Exists()) return;
        if (indicator->LoadPicture(IDR_DONE_GIF, L"GIF")) indicator->Draw();
        SetWindowTextW(indicator->Handle(), kIndicatorDone);
    });
}

// Findings go to the results page; none, after the notice unless the repair
// starts by itself, back to the home page.
// On the scan thread: everything it asks of the window is posted, in order.
void CDlgScan::Ended(int findings, bool announceNone) {
    host.ShowPage(kResultsPageIndex);
    if (findings > 0) return;
    if (announceNone)
        host.Post([this] {
            app.ShowMessage(host.HostWindow(), L"We found no registry errors on your computer.",
                            MB_OK | MB_ICONINFORMATION);
        });
    host.ShowPage(kHomePage);
}

// On the window thread once the scan thread has ended: posted behind the
// figures that thread posted last, so that the results show them final.
void CDlgScan::StopConfirmed(int findings) {
    const int page = findings > 0 ? kResultsPageIndex : kHomePage;
    host.Post([this, page] { host.ShowPage(page); });
}

// On the window thread (the Stop button, Esc, the close): the scan thread
// stands paused at its next stop check meanwhile.
bool CDlgScan::ConfirmStop() {
    // Keep scanning is the default: Enter or Esc never throws the scan away.
    return app.ShowMessage(host.HostWindow(), kStopQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
