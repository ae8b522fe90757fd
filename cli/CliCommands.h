// The console front end's commands. Each command registers itself from its
// own source, with the texts of its help:
//   static CliCommandRegistrar reg({L"scan", L"scan [--json]", L"Scan ...", L"Options: ...", RunScan});
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scan/ScanEvents.h"

typedef std::vector<std::wstring> CliArgs;

struct CliCommand {
    const wchar_t* name;
    const wchar_t* usage;    // after "veltrane-cli "
    const wchar_t* summary;  // one line for the list of commands
    const wchar_t* details;  // what it does, its options and an example, line by line
    // Returns the exit code, or -1 for arguments it does not understand.
    int (*run)(const CliArgs& args);
};

struct CliCommandRegistrar {
    explicit CliCommandRegistrar(const CliCommand& command);
};

// The registered commands in the order the help lists them.
std::vector<CliCommand> CliCommandsInOrder();
// The whole command line after the program's name: help, version, or a
// command. Returns the exit code.
int RunCli(const CliArgs& args);

// The user's data folder with a trailing backslash (UserDataFolder, made when
// missing): the settings, IgnoreList.dat and Backup\ are there.
std::wstring CliDataFolder();
// Removes what an interrupted backup or restore left in the data folder's
// Backup folder and says so once on standard error.
void RemoveLeftoversOf(const std::wstring& dataFolder);

// The scan's events for the console: progress on stderr. When standard error is a
// console, one line updated in place (the check, the items examined, the
// findings so far), cleared when the scan ends; otherwise (redirected) a
// caption line per group and at most two item lines a second.
class ConsoleScanView : public IScanEvents {
public:
    explicit ConsoleScanView(bool quiet);
    void ItemExamined(const std::wstring& item) override;
    bool GroupStarted(int group) override;
    void CheckStarted(const CheckInfo& check) override;
    void CheckEnded() override;
    void Ended(int findings, bool announceNone) override;

private:
    void UpdateLine(bool now);
    void EndLine();

    bool quiet;
    unsigned long lastReport = 0;
    HANDLE console = nullptr;  // standard error when it is a console
    const wchar_t* checkName = L"";
    unsigned long items = 0;
    size_t lineLength = 0;
};

// Loads the ignore list and runs a whole scan to its end on this thread's behalf.
void RunWholeScan(IScanEvents& view);
// The readable report of the current results, grouped by the three captions.
void PrintReport();
// "Keys not checked (access denied): N" when the scan skipped any.
void PrintSkippedCount();

// "a,b" as the names a and b (empty names kept, so that they are refused).
std::vector<std::wstring> SplitListNames(const std::wstring& text);
// True when every name is a result list's; otherwise says which is not, and
// which names there are, on stderr.
bool CheckListNames(const std::vector<std::wstring>& names);
