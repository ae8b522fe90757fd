// The console front end's commands. Each command registers itself from its
// own source:  static CliCommandRegistrar reg({L"scan", L"scan [--json]", RunScan});
#pragma once

#include <string>
#include <vector>

#include "scan/ScanView.h"

typedef std::vector<std::wstring> CliArgs;

struct CliCommand {
    const wchar_t* name;
    const wchar_t* usage;
    // Returns the exit code, or -1 for arguments it does not understand.
    int (*run)(const CliArgs& args);
};

struct CliCommandRegistrar {
    explicit CliCommandRegistrar(const CliCommand& command);
};

int RunCliCommand(const std::wstring& name, const CliArgs& args);
void PrintUsage();

// The program's folder with a trailing backslash (where IgnoreList.dat lives).
std::wstring CliProgramFolder();

// A scan view for the console: progress on stderr, at most a few lines a second.
class ConsoleScanView : public NullScanView {
public:
    explicit ConsoleScanView(bool quiet) : quiet(quiet) {}
    void SetText(ScanPage page, int controlId, const std::wstring& text) override;
    bool StartIndicator(int indicatorId) override;

private:
    bool quiet;
    unsigned long lastReport = 0;
};

// Loads the ignore list and runs a whole scan to its end on this thread's behalf.
void RunWholeScan(IScanView& view);
// The readable report of the current results, grouped by the three captions.
void PrintReport();

// "a,b" as the names a and b (empty names kept, so that they are refused).
std::vector<std::wstring> SplitListNames(const std::wstring& text);
// True when every name is a result list's; otherwise says which is not, and
// which names there are, on stderr.
bool CheckListNames(const std::vector<std::wstring>& names);
