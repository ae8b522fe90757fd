// Page 3, the fixing page: it owns the fix thread (backup, repair, history)
// and its status label shows what the thread does. The thread reaches the
// windows only through sent messages, which RunFix's loop serves.
#pragma once

#include "repair/FixView.h"
#include "ui/FontStatic.h"
#include "ui/Page.h"

class IPageHost;

class CDlgFix : public CPage, private IFixView {
public:
    explicit CDlgFix(IPageHost& host);

    // Starts the fix thread once per the host's fixMayStart and dispatches the window
    // thread's messages until the thread has ended.
    void RunFix();

private:
    bool OnInit() override;
    void OnCancel() override {}
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    static unsigned __stdcall FixThread(void* page);

    void SetStatus(const std::wstring& text) override;
    void SetFixedCount(const std::wstring& text) override;
    void ShowPage(FixEndPage page) override;
    void ShowWarning(const std::wstring& text) override;
    void EndFixingPage() override;
    void SetRepairNote(const std::wstring& text) override;
    void SetProgress(int done, int total) override;
    void SetFixSummary(const RepairCounts& counts, const std::wstring& archivePath) override;

    IPageHost& host;
    CFontStatic title;
    // The fix thread's last progress update (GetTickCount64), to show at most
    // about twenty a second.
    ULONGLONG lastProgress = 0;
    std::wstring completedText;  // the fix-completed page's first line (FixCompletedText)
};
