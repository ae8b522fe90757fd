// Reference counts of shared libraries whose file is gone.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/FindingReporter.h"
#include "checks/RegistryViews.h"
#include "checks/ValueWalk.h"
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

    return WalkValues(reg, [&](const ValueView& value) {
        const std::wstring name = value.Name();
        ShowCurrentItem(name);
        // The name is the path itself, taken literally: no unquoting, no %VARS%.
        // A count has no text: the ignore list sees it as empty data.
        if (value.type == REG_DWORD && !FileExists(name))
            reporter.Report(1, sharedDllsKey, name, L"", L"REGISTRY_ERROR_31");
    });
}

}  // namespace

void CheckSharedDlls() {
    if (ScanStopRequested()) return;
    for (const RegistryView& view : MachineViews()) {
        if (!CheckSharedDllsIn(view)) return;
    }
}
