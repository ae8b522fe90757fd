#include "cli/CliCommands.h"

#include <windows.h>

#include <cstring>

#include "checks/FindingReasons.h"
#include "cli/ConsoleOutput.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"

namespace {

std::vector<CliCommand>& Commands() {
    static std::vector<CliCommand> commands;
    return commands;
}

std::wstring ToWide(const char* text) { return std::wstring(text, text + strlen(text)); }

const wchar_t* const kGroupCaptions[3] = {L"Brenmar Errors Scan", L"User Related Errors", L"Other Related Errors"};

}  // namespace

CliCommandRegistrar::CliCommandRegistrar(const CliCommand& command) { Commands().push_back(command); }

void PrintUsage() {
    for (const CliCommand& c : Commands()) ErrLine(std::wstring(L"usage: veltrane-cli ") + c.usage);
}

int RunCliCommand(const std::wstring& name, const CliArgs& args) {
    for (const CliCommand& c : Commands()) {
        if (name == c.name) {
            int result = c.run(args);
            if (result >= 0) return result;
            break;
        }
    }
    PrintUsage();
    return 2;
}

std::wstring CliProgramFolder() {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return FolderPart(std::wstring(path, n)).str();
}

void ConsoleScanView::SetText(ScanPage page, int controlId, const std::wstring& text) {
    if (quiet || page != kScanPage || controlId != kCurrentItemLabel || text.empty()) return;
    unsigned long now = GetTickCount();
    if (now - lastReport < 500) return;
    lastReport = now;
    ErrLine(L"scanning: " + text);
}

bool ConsoleScanView::StartIndicator(int indicatorId) {
    if (!quiet) {
        for (int g = 0; g < 3; ++g)
            if (kGroupIndicators[g] == indicatorId) ErrLine(std::wstring(L"== ") + kGroupCaptions[g]);
    }
    return false;
}

void RunWholeScan(IScanView& view) {
    App().programFolder = CliProgramFolder();
    LoadIgnoreList(App().programFolder);
    ScanDriver driver(view);
    driver.canStart = 1;
    driver.running = 1;
    driver.StartScan();
    driver.WaitForScanThread();
}

void PrintReport() {
    ScanModel& model = App();
    for (int g = 0; g < 3; ++g) {
        wchar_t line[128];
        wsprintfW(line, L"%s: %d", kGroupCaptions[g], model.groupCounts[g] - 1);
        OutLine(line);
        for (const ResultListInfo& info : AllResultLists()) {
            if (info.group != g + 1) continue;
            for (const ScanResult& f : model.*info.list) {
                std::wstring text = L"  " + f.errorCode + L"  " + FindingReason(f) + L":  " + f.keyPath;
                if (f.kind == 1)
                    text += L"  [" + (f.valueName.empty() ? std::wstring(L"(default)") : f.valueName) + L"]";
                if (!f.valueData.empty()) text += L"  -> " + f.valueData;
                OutLine(text);
            }
        }
    }
    wchar_t total[64];
    wsprintfW(total, L"Total: %d", model.totalCount - 1);
    OutLine(total);
}

std::vector<std::wstring> SplitListNames(const std::wstring& text) {
    std::vector<std::wstring> names;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(L',', start);
        names.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos) return names;
        start = comma + 1;
    }
}

bool CheckListNames(const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        bool known = false;
        for (const ResultListInfo& info : AllResultLists()) known = known || name == ToWide(info.name);
        if (known) continue;
        std::wstring all;
        for (const ResultListInfo& info : AllResultLists()) all += (all.empty() ? L"" : L", ") + ToWide(info.name);
        ErrLine(L"error: '" + name + L"' is not a result list; the lists are " + all + L".");
        return false;
    }
    return true;
}
