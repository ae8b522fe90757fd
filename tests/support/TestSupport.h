// Test support: temporary folders that the path checks can find or miss, a
// view that records what the scan engine reports, and finding helpers.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"

// A fresh folder under %TEMP%, removed with everything in it on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Full path of a name inside the folder (with a trailing backslash for "").
    std::wstring Path(const std::wstring& relative = L"") const;
    // Creates the file (and its folders) with the given bytes; returns its path.
    std::wstring MakeFile(const std::wstring& relative, const std::string& content = "x");
    std::wstring MakeFolder(const std::wstring& relative);

private:
    std::wstring root;  // with trailing backslash
};

// Records every event the scan engine reports; safe to read once the scan has ended.
class RecordingView : public IScanEvents {
public:
    void Started() override;
    bool GroupStarted(int group) override;
    void ItemExamined(const std::wstring& item) override;
    void CountsChanged(int group, int groupCount, int totalCount) override;
    void GroupEnded(int group) override;
    void GroupFinished(int group) override;
    void GroupFigure(int group, int findings, GroupCoverage coverage) override;
    void Ended(int findings, bool announceNone) override;
    bool ConfirmStop() override;
    void StopConfirmed(int findings) override;

    // The latest of each: the item examined, a group's count and the total
    // as CountsChanged gave them, a group's figure ("not scanned" for one
    // never reached); "" when none came.
    std::wstring Item();
    std::wstring GroupCount(int group);
    std::wstring Total();
    std::wstring Figure(int group);
    // Every event in order, as short strings: "item=HKEY_...", "count:2=1 total=1",
    // "start:1", "stop:1", "done:1", "figure:1=0", "end:0+notice", "stopped:2", ...
    std::vector<std::string> Events();
    int CountEvents(const std::string& prefix);

    bool confirmAnswer = true;
    bool indicatorLoads = true;

private:
    void Add(const std::string& event);
    void Keep(const std::string& name, const std::wstring& text);
    std::wstring Kept(const std::string& name);
    CRITICAL_SECTION* Lock();

    std::map<std::string, std::wstring> latest;
    std::vector<std::string> events;
    CRITICAL_SECTION lock;
    bool lockReady = false;
};

// Runs one check alone the way the scan thread would: a session of its own
// over the current model, with fresh counters and lists, the recording view
// as its events and no stop requested (unless stopped).
class CheckRun {
public:
    explicit CheckRun(bool stopRequested = false);
    void Run(void (*check)());
    RecordingView view;

private:
    ScanSession session;
};

std::string Narrow(const std::wstring& text);
// "kind|subKey|keyPath|valueName|valueData|checked|errorCode", for comparing findings.
std::string Describe(const ScanResult& finding);
std::vector<std::string> Describe(const ResultList& list);
ScanResult MakeFinding(int kind, const std::wstring& keyPath, const std::wstring& valueName,
                       const std::wstring& valueData, const std::wstring& errorCode, int checked = 1);

// Checks for the repair's second look (RunFixJob) that find again exactly
// the findings planted in the model: tests that plant findings without a
// real check's rule behind them.
const CheckGroups& FindAsPlanted(const ScanModel& planted);
