// Help files that are no longer in the folder the help lists name for them.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t* const kHelpListKeys[] = {
    L"SOFTWARE\\Microsoft\\Windows\\Help",
    L"SOFTWARE\\Microsoft\\Windows\\Html Help",
};

}  // namespace

void CheckHelpFiles() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    for (const RegistryView& view : MachineViews()) {
        const PathViewScope paths(view.paths);
        for (const wchar_t* listKeyName : kHelpListKeys) {
            const std::wstring listKey = view.SoftwareKey(listKeyName);
            if (!SelectStartKey(reg, HKEY_LOCAL_MACHINE, listKey)) continue;
            StringList helpFiles;
            reg.EnumValueNames(helpFiles);
            const size_t count = helpFiles.size();
            for (size_t i = 0; i < count; ++i) {
                if (ScanStopRequested()) return;
                const std::wstring& name = helpFiles[i];
                if (!name.empty()) {
                    ShowCurrentItem(ValueItem(HKEY_LOCAL_MACHINE, listKey, name));
                    DWORD size = 0;
                    if (reg.GetValueInfo(name, size) == REG_SZ) {
                        const std::optional<std::wstring> text = reg.ReadText(name);
                        // The folder is taken literally: no environment references are expanded.
                        if (text && !text->empty() && !FileExists(JoinPath(UnquoteSpaces(TrimSpaces(*text)), name)))
                            ReportFinding(App().helpFileResults, kGroupShared,
                                          {1, HKEY_LOCAL_MACHINE, listKey, name, *text, L"REGISTRY_ERROR_25", 1});
                    }
                }
                Sleep(0);
            }
        }
    }
}
