// veltrane-cli import FILE: applies an export file to the registry, deletions
// included. FILE is taken relative to the current folder, never looked up
// along the search path.
#include <string>

#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"

namespace {

std::wstring Count(unsigned long n) { return std::to_wstring(n); }
std::wstring Counted(unsigned long n, const wchar_t* one, const wchar_t* many) {
    return Count(n) + L" " + (n == 1 ? one : many);
}

int RunImport(const CliArgs& args) {
    if (args.size() != 1) return -1;
    std::wstring path = FullPathOf(args[0]);
    CNtRegistry registry;
    RegImportReport report;
    if (path.empty() || !registry.ImportFile(path, report)) {
        ErrLine(L"cannot open " + args[0]);
        return 1;
    }
    std::wstring counts = L"keys written: " + Count(report.keysWritten) + L", values written: " +
                          Count(report.valuesWritten) + L", deletions: " + Count(report.deletionsApplied);
    if (!report.format) {
        ErrLine(args[0] + L": nothing importable found (no registry file header)");
        return 1;
    }
    if (report.NothingApplied() && report.Complete()) {
        ErrLine(args[0] + L": nothing importable found");
        return 1;
    }
    if (report.readFailed) ErrLine(L"reading " + args[0] + L" failed before its end");
    if (report.skippedLines)
        ErrLine(L"skipped " + Counted(report.skippedLines, L"malformed line", L"malformed lines") +
                L" (the first is line " + Count(report.firstSkippedLine) + L")");
    if (report.keysFailed || report.valuesFailed || report.valuesWithoutKey)
        ErrLine(L"could not write " + Counted(report.keysFailed, L"key", L"keys") + L" and " +
                Counted(report.valuesFailed + report.valuesWithoutKey, L"value", L"values"));
    const unsigned long underVolatile = static_cast<unsigned long>(report.keysUnderVolatile.size());
    if (underVolatile)
        ErrLine(L"could not make " + Counted(underVolatile, L"key", L"keys") + L" and " +
                Counted(report.valuesUnderVolatile, L"value", L"values") +
                L" below a volatile key (only volatile keys can be made there)");
    if (report.NothingApplied()) {
        // The lines were there; what stopped them is said above.
        ErrLine(args[0] + L": nothing was imported; " + counts);
        return 1;
    }
    ErrLine(counts);
    return report.Complete() && !underVolatile ? 0 : 3;
}

CliCommandRegistrar registrar({L"import", L"import FILE", L"Apply a .reg file to the registry",
                               L"Applies a registry file (5.00, REGEDIT4 or REGEDIT) to the registry,\n"
                               L"deletions included. FILE is taken relative to the current folder. Exit 3\n"
                               L"when lines were skipped as malformed or keys and values could not be\n"
                               L"written; standard error says how many.\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli import saved.reg",
                               RunImport});

}  // namespace
