// veltrane-cli scan [--json]
#include <cstdio>

#include "checks/FindingReasons.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "cli/Elevation.h"
#include "scan/ScanResult.h"

namespace {

void PrintJson(bool elevated) {
    ScanModel& model = App();
    std::string out = "{\"elevated\":" + std::string(elevated ? "true" : "false") + ",\"skipped\":[";
    for (size_t i = 0; i < model.skippedKeys.size(); ++i) out += (i ? "," : "") + JsonString(model.skippedKeys[i]);
    out += "],\"groups\":[";
    for (int g = 0; g < 3; ++g) out += (g ? "," : "") + std::to_string(model.groupCounts[g] - 1);
    out += "],\"total\":" + std::to_string(model.totalCount - 1) + ",\"findings\":[";
    bool first = true;
    for (const ResultListInfo& info : AllResultLists()) {
        for (const ScanResult& f : model.*info.list) {
            out += first ? "" : ",";
            first = false;
            out += "{\"list\":\"" + std::string(info.name) + "\",\"group\":" + std::to_string(info.group) +
                   ",\"kind\":" + std::to_string(f.kind) + ",\"subKey\":" + JsonString(f.subKey) +
                   ",\"keyPath\":" + JsonString(f.keyPath) + ",\"valueName\":" + JsonString(f.valueName) +
                   ",\"valueData\":" + JsonString(f.valueData) + ",\"checked\":" + std::to_string(f.checked) +
                   ",\"errorCode\":" + JsonString(f.errorCode) + ",\"reason\":" + JsonString(FindingReason(f)) +
                   ",\"action\":" + JsonString(FindingAction(f, info.list == &ScanModel::shortcutResults)) + "}";
        }
    }
    out += "]}\n";
    fwrite(out.data(), 1, out.size(), stdout);
    fflush(stdout);
}

int RunScan(const CliArgs& args) {
    bool json = false;
    for (const std::wstring& a : args) {
        if (a == L"--json")
            json = true;
        else
            return -1;
    }
    const bool elevated = WarnUnlessElevated();
    ConsoleScanView view(false);
    RunWholeScan(view);
    if (json) {
        PrintJson(elevated);
    } else {
        PrintReport();
        PrintSkippedCount();
    }
    return 0;
}

CliCommandRegistrar registrar({L"scan", L"scan [--json]", L"Scan the registry and list what was found",
                               L"Scans the registry as the window's scan does and prints each finding with\n"
                               L"its reason, in three groups, then the total. Changes nothing. Progress\n"
                               L"goes to standard error.\n"
                               L"\n"
                               L"Options:\n"
                               L"  --json  One JSON object instead: \"elevated\", \"skipped\" (keys that could\n"
                               L"          not be read), \"groups\", \"total\" and \"findings\", each with\n"
                               L"          its list, key, value, data, reason and action\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli scan --json > findings.json",
                               RunScan});

}  // namespace
