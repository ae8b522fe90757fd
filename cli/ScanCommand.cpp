// veltrane-cli scan [--json] [--csv FILE] [--html FILE]
#include <cstdio>

#include "checks/FindingReasons.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "cli/Elevation.h"
#include "scan/FindingReport.h"
#include "scan/ScanResult.h"

namespace {

// Builds the whole object in one string and writes it once at the end. Text from the scan goes
// through JsonString; no quotes are put around its result here, so it has to supply them. It reads
// what the scan left in App(), so RunScan calls it only after RunWholeScan.
void PrintJson(bool elevated) {
    ScanModel& model = App();
    std::string out = "{\"elevated\":" + std::string(elevated ? "true" : "false") + ",\"skipped\":[";
    for (size_t i = 0; i < model.skippedKeys.size(); ++i) out += (i ? "," : "") + JsonString(model.skippedKeys[i]);
    out += "],\"groups\":[";
    for (int g = 0; g < 3; ++g) out += (g ? "," : "") + std::to_string(model.groupCounts[g] - 1);
    out += "],\"total\":" + std::to_string(model.totalCount - 1) + ",\"findings\":[";
    // Shared by all the lists and not reset between them, so that commas stay right across list
    // boundaries: with an empty list followed by one of two findings, the only comma comes before
    // the second finding.
    bool first = true;
    for (const ResultListInfo& info : AllResultLists()) {
        for (const ScanResult& f : model.*info.list) {
            out += first ? "" : ",";
            first = false;
            // info.name goes between its quotes unescaped, so a list's name must hold no quote or
            // backslash. Comparing the member pointers tells FindingAction whether the finding
            // came from shortcutResults.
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

// Returns -1 for arguments it cannot accept, before anything is scanned; otherwise 0, or 1 when a
// report file could not be saved. Findings and skipped keys do not change the code.
int RunScan(const CliArgs& args) {
    bool json = false;
    std::wstring csvPath, htmlPath;
    for (size_t i = 0; i < args.size(); ++i) {
        // The argument after --csv or --html is taken as a path whatever it looks like: in "--csv
        // --html x" the CSV path becomes "--html", and "x" then ends in -1. A repeated option
        // keeps its last path.
        const std::wstring& a = args[i];
        if (a == L"--json") {
            json = true;
        } else if ((a == L"--csv" || a == L"--html") && i + 1 < args.size() && !args[i + 1].empty()) {
            (a == L"--csv" ? csvPath : htmlPath) = args[++i];
        } else {
            return -1;
        }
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
    // The files come last, so that what the console shows is not held up.
    int exitCode = 0;
    if (csvPath.empty() && htmlPath.empty()) return exitCode;
    // Only for a file: the report holds a row for every ignore list entry.
    const FindingReport report = FindingReport::Of(App());
    // path refers to the two strings above rather than copying them, so this table must not
    // outlive them.
    const struct {
        const std::wstring& path;
        FindingReport::Format format;
    } files[] = {{csvPath, FindingReport::kCsv}, {htmlPath, FindingReport::kHtml}};
    // The files are tried independently: when the CSV cannot be saved the HTML is still written,
    // and the exit code stays 1.
    for (const auto& file : files) {
        if (file.path.empty()) continue;
        std::wstring problem;
        if (report.Save(file.path, file.format, problem)) {
            ErrLine(L"The report was written to " + file.path + L".");
        } else {
            ErrLine(problem);
            exitCode = 1;
        }
    }
    return exitCode;
}

// Constructing this object at namespace scope hands over the command during start-up, with RunScan
// as its handler. The usage text repeats the options RunScan parses, so the two have to change
// together.
CliCommandRegistrar registrar({L"scan", L"scan [--json] [--csv FILE] [--html FILE]",
                               L"Scan the registry and list what was found",
                               L"Scans the registry as the window's scan does and prints each finding with\n"
                               L"its reason, in three groups, then the total. Changes nothing. Progress\n"
                               L"goes to standard error.\n"
                               L"\n"
                               L"Options:\n"
                               L"  --json       One JSON object instead: \"elevated\", \"skipped\" (keys that\n"
                               L"               could not be read), \"groups\", \"total\" and \"findings\",\n"
                               L"               each with its list, key, value, data, reason and action\n"
                               L"  --csv FILE   Also writes the report to FILE for spreadsheets: a row for\n"
                               L"               each finding with its group, key, value, problem, data\n"
                               L"               (\"Points to\"), reason, action and whether it is ticked,\n"
                               L"               then a row for each entry of the ignore list (UTF-8)\n"
                               L"  --html FILE  Also writes the same report as a page to read or print,\n"
                               L"               grouped as the window's review page groups it\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli scan --json > findings.json\n"
                               L"  veltrane-cli scan --csv findings.csv --html findings.html",
                               RunScan});

}  // namespace
