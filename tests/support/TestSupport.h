// Test support: temporary folders that the path checks can find or miss, a
// view that records what the scan engine shows, and finding helpers.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"
#include "scan/ScanView.h"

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

// Records every call the engine makes; safe to read once the scan has ended.
class RecordingView : public IScanView {
public:
    void SetText(ScanPage page, int controlId, const std::wstring& text) override;
    bool StartIndicator(int indicatorId) override;
    void StopIndicator(int indicatorId) override;
    void ShowPage(int pageIndex) override;
    void MarkResultsFirstPaint() override;
    void ShowNoErrorsMessage() override;
    bool ConfirmStop() override;
    void ShowGroupDone(int indicatorId) override;

    std::wstring Text(ScanPage page, int controlId);
    // Every call in order, as short strings: "text:1062=1", "page:2", "msg", ...
    std::vector<std::string> Events();
    int CountEvents(const std::string& prefix);

    bool confirmAnswer = true;
    bool indicatorLoads = true;

private:
    void Add(const std::string& event);
    CRITICAL_SECTION* Lock();

    std::map<std::pair<int, int>, std::wstring> texts;
    std::vector<std::string> events;
    CRITICAL_SECTION lock;
    bool lockReady = false;
};

// Runs one check alone the way the scan thread would: fresh counters and
// lists, the recording view active, no stop requested (unless stopped).
class CheckRun {
public:
    explicit CheckRun(bool stopRequested = false);
    ~CheckRun();
    void Run(void (*check)());
    RecordingView view;

private:
    HANDLE savedEvent;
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
