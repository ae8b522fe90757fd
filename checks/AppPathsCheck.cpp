// Per-program App Paths keys whose executable is gone, and empty ones.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/FindingReporter.h"
#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kAppPathsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const wchar_t kAppPathsError[] = L"REGISTRY_ERROR_20";

// Only a REG_SZ default value is looked at; named values and REG_EXPAND_SZ
// defaults never are.
void CheckDefaultValues(CNtRegistry& reg, const StringList& valueNames, const std::wstring& keyPath,
                        const FindingReporter& reporter) {
    for (const std::wstring& name : valueNames) {
        DWORD size = 0;
        if (name.empty() && reg.GetValueInfo(name, size) == REG_SZ) {
            const std::optional<std::wstring> text = reg.ReadText(name);
            if (text) {
                const NamedFile program = FilePathNamedBy(*text);
                if (program.NamesFile() && !FileExists(program.text))
                    reporter.Report(0, keyPath, L"", *text, kAppPathsError);
            }
        }
        Sleep(0);
    }
}

// False when a stop was requested.
bool CheckAppPathsIn(const RegistryView& view) {
    const PathViewScope paths(view.paths);
    const std::wstring appPathsKey = view.SoftwareKey(kAppPathsKey);
    CNtRegistry reg;
    if (!SelectStartKey(reg, HKEY_LOCAL_MACHINE, appPathsKey)) return true;
    const FindingReporter reporter(App().appPathResults, kGroupShared, HKEY_LOCAL_MACHINE);
    const std::wstring rootName = RootKeyName(HKEY_LOCAL_MACHINE);

    StringList programs;
    reg.EnumSubKeys(programs);
    const size_t count = programs.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return false;
        const std::wstring keyPath = appPathsKey + L"\\" + programs[i];
        // Keys with subkeys (or whose count cannot be read) are never examined.
        if (SelectKey(reg, HKEY_LOCAL_MACHINE, keyPath)) {
            ShowCurrentItem(rootName + L"\\" + keyPath);
            if (reg.GetSubKeyCount() == 0) {
                StringList valueNames;
                reg.EnumValueNames(valueNames);
                if (valueNames.empty())
                    reporter.Report(0, keyPath, L"", L"", kAppPathsError);
                else
                    CheckDefaultValues(reg, valueNames, keyPath, reporter);
            }
        }
        Sleep(0);
    }
    return true;
}

}  // namespace

void CheckAppPaths() {
    if (ScanStopRequested()) return;
    for (const RegistryView& view : MachineViews()) {
        if (!CheckAppPathsIn(view)) return;
    }
}
