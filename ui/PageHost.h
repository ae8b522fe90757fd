// What the pages ask of the window that shows them (the main window
// implements it): switching pages, starting a scan, the program's message
// box, the scan's results and settings, and the pages that others feed.
// Pages take an IPageHost& instead of the main window, so a page in repair/
// needs nothing from app/:
//
//   host.ShowPage(kResultsPageIndex);
//   host.ShowMessage(host.HostWindow(), L"...", MB_OK | MB_ICONINFORMATION);
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

struct ScanModel;
class CDlgScan;
class CDlgScanResult;
class CDlgFix;
class CDlgFixResult;

// What more than one page reads or sets, in one place the host owns (the
// scan's start, running and leaving flags stay in the scan page's driver).
struct PageFlags {
    // The results or review page is on screen: leaving the findings asks first.
    std::atomic<int> resultsShown{0};
    std::atomic<int> reviewShown{0};
    // A new scan's results page shows its figures at its first paint.
    std::atomic<int> resultsFirstPaint{1};
    // A repair was asked for: the fixing page starts it once.
    std::atomic<int> fixMayStart{0};
};

class IPageHost {
public:
    // On the window thread: switches now (index as in ui/PageIndex.h). From
    // another thread: the switch is posted to the window thread (Post) and
    // the answer is whether it was queued.
    virtual bool ShowPage(int index, HWND parent = nullptr) = 0;
    // From any thread: runs the task on the window thread later, in order,
    // unless the window has closed meanwhile (ui/WindowTasks.h). Workers
    // reach the windows only this way, or through a store the page reads.
    virtual bool Post(std::function<void()> task) = 0;
    // As the navigation buttons do: asks before leaving findings or a scan.
    virtual void NavigateTo(int index) = 0;
    // Starts a scan and shows the scan page (never during a repair).
    virtual void StartScan() = 0;
    // Shows the rescue page and restores the archive there; never during a
    // repair or restore.
    virtual void UndoRepair(const std::wstring& archivePath) = 0;
    // The program's message box: its title, and the focus given back to the
    // control that asked once the box closes.
    virtual int ShowMessage(HWND owner, const std::wstring& text, UINT flags) = 0;
    // The main window, the owner of the pages' message boxes.
    virtual HWND HostWindow() const = 0;

    // The scan's results, and the settings file the pages read and write.
    virtual ScanModel& Model() = 0;
    virtual const std::wstring& IniPath() const = 0;
    virtual PageFlags& Flags() = 0;

    virtual CDlgScan& ScanPage() = 0;
    virtual CDlgScanResult& ResultsPage() = 0;
    virtual CDlgFix& FixPage() = 0;
    virtual CDlgFixResult& FixResultPage() = 0;

protected:
    ~IPageHost() = default;
};
