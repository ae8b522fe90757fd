// Per-user history lists: file dialog entries and program name cache entries
// that point at files that are gone, empty lists, and every usage counter of
// the Windows XP locations; and in the lists where Windows 7, 10 and 11 keep
// the same kind of trace, the entries of programs whose file is gone.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/HistoryEntryPaths.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kDialogKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
const wchar_t kCacheKey[] = L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache";
const wchar_t kCounterKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\{75048700-EF1F-11D0-9888-006097DEACF9}"
    L"\\Count";

const wchar_t kUserAssistKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\";
const wchar_t kAppCompatKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\";

// How a list's value names name their program.
enum class NameForm { kPath, kMuiCache, kRot13 };

struct ProgramTraceList {
    HKEY root;
    std::wstring key;
    NameForm form;
};

// Lists that name a program per value, kept by Windows 7 to 11. Only a value
// whose program is gone is reported: the keys themselves, empty or not, are
// Windows' own and stay.
const ProgramTraceList kProgramTraceLists[] = {
    {HKEY_CURRENT_USER, L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache",
     NameForm::kMuiCache},
    // Programs and shortcuts started from Explorer and the start menu.
    {HKEY_CURRENT_USER, kUserAssistKey + std::wstring(L"{CEBFF5CD-ACE2-4F4F-9178-9926F41749EA}\\Count"),
     NameForm::kRot13},
    {HKEY_CURRENT_USER, kUserAssistKey + std::wstring(L"{F4E57C4B-2036-45F0-A9AB-443BCFE33D9F}\\Count"),
     NameForm::kRot13},
    // The Program Compatibility Assistant's record: Store (Windows 8 to 11), Persisted (Windows 7).
    {HKEY_CURRENT_USER, kAppCompatKey + std::wstring(L"Compatibility Assistant\\Store"), NameForm::kPath},
    {HKEY_CURRENT_USER, kAppCompatKey + std::wstring(L"Compatibility Assistant\\Persisted"), NameForm::kPath},
    // Compatibility modes chosen per program, for the user and for everyone.
    {HKEY_CURRENT_USER, kAppCompatKey + std::wstring(L"Layers"), NameForm::kPath},
    {HKEY_LOCAL_MACHINE, kAppCompatKey + std::wstring(L"Layers"), NameForm::kPath},
};

void Report(int kind, HKEY root, const std::wstring& subKey, const std::wstring& valueName,
            const std::wstring& valueData, const wchar_t* code, int checked = 1) {
    ReportFinding(App().historyResults, kGroupUser, {kind, root, subKey, valueName, valueData, code, checked});
}

void Report(int kind, const std::wstring& subKey, const std::wstring& valueName, const std::wstring& valueData,
            const wchar_t* code, int checked = 1) {
    Report(kind, HKEY_CURRENT_USER, subKey, valueName, valueData, code, checked);
}

// Normalised twice in a row, so that a reference that expands to another
// reference or to quoted text still resolves.
// A packaged app's resource names no file; "@module,-id" names its module.
bool NamesExistingFile(const std::wstring& text) {
    NamedFile named = FileNamedBy(text);
    return !named.NamesFile() || FileExists(NormalizePath(NormalizePath(named.text)));
}

bool ReadableText(CNtRegistry& reg, const std::wstring& name, std::wstring& text) {
    DWORD size = 0;
    if (reg.GetValueInfo(name, size) != REG_SZ) return false;
    const std::optional<std::wstring> read = reg.ReadText(name);
    text = read.value_or(L"");
    return !text.empty();
}

// False when a stop was requested.
bool CheckDialogHistory(CNtRegistry& reg) {
    if (!SelectKey(reg, HKEY_CURRENT_USER, kDialogKey)) return true;
    StringList extensions;
    reg.EnumSubKeys(extensions);
    const size_t count = extensions.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return false;
        const std::wstring subKey = std::wstring(kDialogKey) + L'\\' + extensions[i];
        if (SelectKey(reg, HKEY_CURRENT_USER, subKey)) {
            ShowCurrentItem(FullKeyPath(HKEY_CURRENT_USER, subKey));
            StringList entries;
            reg.EnumValueNames(entries);
            if (entries.empty()) Report(0, subKey, L"", L"", L"REGISTRY_ERROR_27");
            for (const std::wstring& name : entries) {
                std::wstring text;
                if (name.empty() || name == L"MRUList" || !ReadableText(reg, name, text)) continue;
                if (!NamesExistingFile(text)) Report(1, subKey, name, text, L"REGISTRY_ERROR_27");
            }
        }
        YieldScanThread();
    }
    return true;
}

bool CheckProgramNameCache(CNtRegistry& reg) {
    if (!SelectKey(reg, HKEY_CURRENT_USER, kCacheKey)) return true;
    StringList programs;
    reg.EnumValueNames(programs);
    if (programs.empty()) Report(0, kCacheKey, L"", L"", L"REGISTRY_ERROR_27");
    for (const std::wstring& name : programs) {
        if (ScanStopRequested()) return false;
        std::wstring text;
        if (name.empty() || Contains(name, L"@") || lstrcmpiW(name.c_str(), L"LangID") == 0 ||
            !ReadableText(reg, name, text))
            continue;
        ShowCurrentItem(ValueItem(HKEY_CURRENT_USER, kCacheKey, name));
        if (!NamesExistingFile(name)) Report(1, kCacheKey, name, text, L"REGISTRY_ERROR_27");
        YieldScanThread();
    }
    return true;
}

// Usage counters are reported whatever they hold; a stop does not cut this
// short list.
void CheckUsageCounters(CNtRegistry& reg) {
    if (!SelectKey(reg, HKEY_CURRENT_USER, kCounterKey)) return;
    ShowCurrentItem(FullKeyPath(HKEY_CURRENT_USER, kCounterKey));
    StringList counters;
    reg.EnumValueNames(counters);
    for (const std::wstring& name : counters) {
        Report(1, kCounterKey, name, L"", L"REGISTRY_ERROR_11", 3);
        YieldScanThread();
    }
}

std::wstring ProgramPathOfName(const std::wstring& name, NameForm form) {
    switch (form) {
        case NameForm::kMuiCache:
            return MuiCacheProgramPath(name);
        case NameForm::kRot13:
            return UserAssistProgramPath(name);
        case NameForm::kPath:
            break;
    }
    return ProgramPathOf(name);
}

// What the review list shows as the entry's target: a text value's own
// data, as for the older lists; for binary data (usage counts, compatibility
// records) the program file, since the name alone may be ROT13.
std::wstring ShownData(CNtRegistry& reg, const std::wstring& name, const std::wstring& program) {
    DWORD size = 0;
    const LONG type = reg.GetValueInfo(name, size);
    if (type == REG_SZ || type == REG_EXPAND_SZ) return reg.ReadString(name, L"");
    return program;
}

// False when a stop was requested.
bool CheckProgramTraces(CNtRegistry& reg, const ProgramTraceList& list) {
    if (!SelectStartKey(reg, list.root, list.key)) return true;
    ShowCurrentItem(FullKeyPath(list.root, list.key));
    StringList names;
    reg.EnumValueNames(names);
    for (const std::wstring& name : names) {
        if (ScanStopRequested()) return false;
        if (name.empty()) continue;
        const std::wstring program = ProgramPathOfName(name, list.form);
        if (program.empty()) continue;
        ShowCurrentItem(program);
        if (ProgramFileGone(program))
            Report(1, list.root, list.key, name, ShownData(reg, name, program), L"REGISTRY_ERROR_27");
        YieldScanThread();
    }
    return true;
}

}  // namespace

void CheckHistoryLists() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    if (!CheckDialogHistory(reg)) return;
    if (!CheckProgramNameCache(reg)) return;
    CheckUsageCounters(reg);
    for (const ProgramTraceList& list : kProgramTraceLists)
        if (!CheckProgramTraces(reg, list)) return;
}
