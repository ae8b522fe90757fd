// Reference counts of shared libraries whose file is gone.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/FindingReporter.h"
#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kSharedDllsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// False when a stop was requested.
bool CheckSharedDllsIn(const RegistryView& view) {
    const PathViewScope paths(view.paths);
    const std::wstring sharedDllsKey = view.SoftwareKey(kSharedDllsKey);
    CNtRegistry reg;
    if (!SelectStartKey(reg, HKEY_LOCAL_MACHINE, sharedDllsKey)) return true;
    const FindingReporter reporter(App().sharedDllResults, kGroupShared, HKEY_LOCAL_MACHINE);

    StringList names;
    reg.EnumValueNames(names);
    const size_t count = names.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return false;
        const std::wstring& name = names[i];
        ShowCurrentItem(name);
        DWORD size = 0;
        // The name is the path itself, taken literally: no unquoting, no %VARS%.
        if (reg.GetValueInfo(name, size) == REG_DWORD && !FileExists(name)) {
            // A count has no text: the ignore list sees it as empty data.
            reporter.Report(1, sharedDllsKey, name, L"", L"REGISTRY_ERROR_31");
        }
        Sleep(0);
    }
    return true;
}

}  // namespace

void CheckSharedDlls() {
    if (ScanStopRequested()) return;
    for (const RegistryView& view : MachineViews()) {
        if (!CheckSharedDllsIn(view)) return;
    }
}
