// Per-user history lists: file dialog entries and program name cache entries
// that point at files that are gone, empty lists, and every usage counter.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kDialogKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
const wchar_t kCacheKey[] = L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache";
const wchar_t kCounterKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\{75048700-EF1F-11D0-9888-006097DEACF9}"
    L"\\Count";

void Report(int kind, const std::wstring& subKey, const std::wstring& valueName, const std::wstring& valueData,
            const wchar_t* code, int checked = 1) {
    ReportFinding(App().historyResults, kGroupUser,
                  {kind, HKEY_CURRENT_USER, subKey, valueName, valueData, code, checked});
}

// Normalised twice in a row, so that a reference that expands to another
// reference or to quoted text still resolves.
bool NamesExistingFile(const std::wstring& text) { return FileExists(NormalizePath(NormalizePath(text))); }

bool ReadableText(CNtRegistry& reg, const std::wstring& name, std::wstring& text) {
    DWORD size = 0;
    if (reg.GetValueInfo(name, size) != REG_SZ) return false;
    text = reg.ReadString(name, L"ERR");
    return !text.empty() && text != L"ERR";
}

// False when a stop was requested.
bool CheckDialogHistory(CNtRegistry& reg) {
    if (!reg.SetKey(HKEY_CURRENT_USER, kDialogKey, false)) return true;
    StringList extensions;
    reg.EnumSubKeys(extensions);
    const size_t count = extensions.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return false;
        const std::wstring subKey = std::wstring(kDialogKey) + L'\\' + extensions[i];
        if (reg.SetKey(HKEY_CURRENT_USER, subKey, false)) {
            ShowCurrentItem(FullKeyPath(HKEY_CURRENT_USER, subKey));
            StringList entries;
            reg.EnumValueNames(entries);
            if (entries.empty()) Report(0, subKey, L"", L"", L"REGISTRY_ERROR_27");
            for (const std::wstring& name : entries) {
                std::wstring text;
                if (name.empty() || name == L"MRUList" || !ReadableText(reg, name, text)) continue;
                if (!NamesExistingFile(text))
                    Report(1, subKey, name, reg.ReadString(name, L"ERR"), L"REGISTRY_ERROR_27");
            }
        }
        Sleep(0);
    }
    return true;
}

bool CheckProgramNameCache(CNtRegistry& reg) {
    if (!reg.SetKey(HKEY_CURRENT_USER, kCacheKey, false)) return true;
    StringList programs;
    reg.EnumValueNames(programs);
    if (programs.empty()) Report(0, kCacheKey, L"", L"", L"REGISTRY_ERROR_27");
    for (const std::wstring& name : programs) {
        if (ScanStopRequested()) return false;
        std::wstring text;
        if (name.empty() || Contains(name, L"@") || lstrcmpiW(name.c_str(), L"LangID") == 0 ||
            !ReadableText(reg, name, text))
            continue;
        ShowCurrentItem(text);
        if (!NamesExistingFile(name)) Report(1, kCacheKey, name, reg.ReadString(name, L"ERR"), L"REGISTRY_ERROR_27");
        Sleep(0);
    }
    return true;
}

// Usage counters are reported whatever they hold; a stop does not cut this
// short list.
void CheckUsageCounters(CNtRegistry& reg) {
    if (!reg.SetKey(HKEY_CURRENT_USER, kCounterKey, false)) return;
    ShowCurrentItem(FullKeyPath(HKEY_CURRENT_USER, kCounterKey));
    StringList counters;
    reg.EnumValueNames(counters);
    for (const std::wstring& name : counters) {
        Report(1, kCounterKey, name, L"", L"REGISTRY_ERROR_11", 3);
        Sleep(0);
    }
}

}  // namespace

void CheckHistoryLists() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    if (!CheckDialogHistory(reg)) return;
    if (!CheckProgramNameCache(reg)) return;
    CheckUsageCounters(reg);
}
