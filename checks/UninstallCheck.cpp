// Uninstall entries with a missing installation source, icon or uninstall
// program, and removable entries that have no uninstall command at all.
#include <shlwapi.h>

#include <vector>

#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// "file,index" keeps the file, as PathParseIconLocationW has it.
std::wstring WithoutIconIndex(const std::wstring& text) {
    std::vector<wchar_t> buffer(text.begin(), text.end());
    buffer.push_back(L'\0');
    PathParseIconLocationW(buffer.data());
    return buffer.data();
}

// The program that an uninstall command runs; false when the command is not
// to be tested (installer-managed entries, rundll32 and regsvr32 commands).
bool UninstallProgram(const std::wstring& command, std::wstring& program) {
    std::wstring text = TrimSpaces(LowerCase(NormalizePath(command)));
    const bool hostCommand = Contains(text, L"rundll32") || Contains(text, L"regsvr32");
    bool tested = true;
    if (!text.empty() && text.front() == L'"') {
        text = UnquoteSpaces(CutBehindClosingQuote(text));
    } else {
        ReplaceAll(text, L"\"", L"");
        if (Contains(text, L"msiexec")) {
            tested = false;
        } else {
            size_t exe = text.find(L".exe");
            if (exe != std::wstring::npos) text = TrimTrailingSpaces(text.substr(0, exe + 4));
        }
    }
    program = text;
    return tested && !hostCommand;
}

class EntryCheck {
public:
    EntryCheck(CNtRegistry& reg, const std::wstring& entryPath, const StringList& values)
        : reg(reg), entryPath(entryPath), values(values) {}

    void Run() {
        const bool notRemovable = HasValueNamed(values, L"NoRemove") && reg.ReadDword(L"NoRemove", 0) == 1;
        CheckInstallSource();
        CheckDisplayIcon();
        const bool hasCommand = HasValueNamed(values, L"UninstallString");
        if (hasCommand) CheckUninstallString();
        if (!hasCommand && !notRemovable) Report(0, L"", L"", L"REGISTRY_ERROR_32");
    }

private:
    void CheckInstallSource() {
        if (!HasValueNamed(values, L"InstallSource")) return;
        const std::wstring text = reg.ReadString(L"InstallSource", L"ERR");
        if (text == L"ERR") return;
        if (FileExists(TrimSpaces(UnquoteSpaces(LowerCase(text))))) return;
        Report(1, L"InstallSource", reg.ReadString(L"InstallSource", L"ERR"), L"REGISTRY_ERROR_10");
    }

    void CheckDisplayIcon() {
        if (!HasValueNamed(values, L"DisplayIcon")) return;
        const std::wstring text = reg.ReadString(L"DisplayIcon", L"ERR");
        if (text == L"ERR") return;
        if (FileExists(NormalizePath(TrimSpaces(WithoutIconIndex(UnquoteSpaces(LowerCase(text))))))) return;
        Report(1, L"DisplayIcon", reg.ReadString(L"DisplayIcon", L"ERR"), L"REGISTRY_ERROR_3");
    }

    void CheckUninstallString() {
        const std::wstring text = reg.ReadString(L"UninstallString", L"ERR");
        if (text == L"ERR") return;
        std::wstring program;
        if (!UninstallProgram(text, program) || FileExists(program) || FindOnSearchPath(program)) return;
        Report(0, L"UninstallString", reg.ReadString(L"UninstallString", L"ERR"), L"REGISTRY_ERROR_33");
    }

    void Report(int kind, const std::wstring& valueName, const std::wstring& valueData, const wchar_t* code) {
        ReportFinding(App().uninstallResults, kGroupOther,
                      {kind, HKEY_LOCAL_MACHINE, entryPath, valueName, valueData, code, 1});
    }

    CNtRegistry& reg;
    const std::wstring& entryPath;
    const StringList& values;
};

}  // namespace

void CheckUninstallEntries() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    for (const RegistryView& view : MachineViews()) {
        const PathViewScope paths(view.paths);
        const std::wstring uninstallKey = view.SoftwareKey(kUninstallKey);
        StringList entries;
        if (SelectStartKey(reg, HKEY_LOCAL_MACHINE, uninstallKey)) reg.EnumSubKeys(entries);
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i) {
            if (ScanStopRequested()) return;
            const std::wstring entryPath = uninstallKey + L'\\' + entries[i];
            ShowCurrentItem(FullKeyPath(HKEY_LOCAL_MACHINE, entryPath));
            if (!reg.SetKey(HKEY_LOCAL_MACHINE, entryPath, false)) continue;
            StringList values;
            reg.EnumValueNames(values);
            EntryCheck(reg, entryPath, values).Run();
        }
    }
}
