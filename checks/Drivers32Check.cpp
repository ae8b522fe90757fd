// Multimedia driver aliases that are empty or whose driver file is gone.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/RegistryViews.h"
#include "checks/ValueWalk.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kDrivers32Key[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";

// A text with a drive letter is taken as it stands; a bare name lies in the
// system folder or in its drivers folder.
bool DriverFileExists(const std::wstring& value, const std::wstring& windowsFolder) {
    const NamedFile named = FileNamedBy(value);
    if (!named.NamesFile()) return true;
    std::wstring text = named.text;
    if (Contains(text, L":")) return FileExists(text);
    if (!Contains(text, L"%")) ReplaceAll(text, L"systemroot", L"%systemroot%");
    text = TrimLeadingBackslashes(NormalizePath(text));
    return FileExists(windowsFolder + L"System32\\" + text) ||
           FileExists(windowsFolder + L"System32\\drivers\\" + text);
}

}  // namespace

void CheckDrivers32() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    const std::wstring windowsFolder = WindowsFolder();
    for (const RegistryView& view : MachineViews()) {
        // A 32-bit driver's bare name lies in SysWOW64: FileExists looks there in this view.
        const PathViewScope paths(view.paths);
        const std::wstring drivers32Key = view.SoftwareKey(kDrivers32Key);
        if (!SelectStartKey(reg, HKEY_LOCAL_MACHINE, drivers32Key)) continue;
        const bool goOn = WalkValues(reg, [&](const ValueView& value) {
            if (value.nameLength == 0) return;
            const std::wstring alias = value.Name();
            ShowCurrentItem(ValueItem(HKEY_LOCAL_MACHINE, drivers32Key, alias));
            if (value.type != REG_SZ) return;
            const std::wstring text = *value.Text();
            if (text.empty())
                ReportFinding(App().driverResults, kGroupShared,
                              {1, HKEY_LOCAL_MACHINE, drivers32Key, alias, text, L"REGISTRY_ERROR_17", 1});
            else if (!DriverFileExists(text, windowsFolder))
                ReportFinding(App().driverResults, kGroupShared,
                              {1, HKEY_LOCAL_MACHINE, drivers32Key, alias, text, L"REGISTRY_ERROR_23", 1});
        });
        if (!goOn) return;
    }
}
