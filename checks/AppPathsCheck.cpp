// Per-program App Paths keys whose executable is gone, and empty ones.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/FindingReporter.h"
#include "checks/RegistryViews.h"
#include "checks/ValueWalk.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kAppPathsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const wchar_t kAppPathsError[] = L"REGISTRY_ERROR_20";

// A program's key without values is reported, and so is one whose REG_SZ
// default value names a file that is gone; named values and REG_EXPAND_SZ
// defaults are never looked at. False when a stop was requested.
bool CheckProgramKey(CNtRegistry& reg, const std::wstring& keyPath, const FindingReporter& reporter) {
    bool anyValue = false;
    std::optional<std::wstring> program;
    const bool goOn = WalkValues(reg, [&](const ValueView& value) {
        anyValue = true;
        if (value.nameLength == 0 && value.type == REG_SZ) program = value.Text();
    });
    if (!goOn) return false;
    if (!anyValue) {
        reporter.Report(0, keyPath, L"", L"", kAppPathsError);
    } else if (program) {
        const NamedFile file = FilePathNamedBy(*program);
        if (file.NamesFile() && !FileExists(file.text)) reporter.Report(0, keyPath, L"", *program, kAppPathsError);
    }
    return true;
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
            if (reg.GetSubKeyCount() == 0 && !CheckProgramKey(reg, keyPath, reporter)) return false;
        }
        YieldScanThread();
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
