// Help files that are no longer in the folder the help lists name for them.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/RegistryViews.h"
#include "checks/ValueWalk.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"

namespace {

// In both lists a value's name is the help file and its data the folder: "app.hlp" with "C:\Help"
// is looked for as C:\Help\app.hlp.
const wchar_t* const kHelpListKeys[] = {
    L"SOFTWARE\\Microsoft\\Windows\\Help",
    L"SOFTWARE\\Microsoft\\Windows\\Html Help",
};

}  // namespace

void CheckHelpFiles() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    for (const RegistryView& view : MachineViews()) {
        // Lives for one pass of the outer loop, so it ends before the next view sets its own.
        const PathViewScope paths(view.paths);
        for (const wchar_t* listKeyName : kHelpListKeys) {
            const std::wstring listKey = view.SoftwareKey(listKeyName);
            // A list that cannot be selected is skipped; the other list and view are still walked.
            if (!SelectStartKey(reg, HKEY_LOCAL_MACHINE, listKey)) continue;
            const bool goOn = WalkValues(reg, [&](const ValueView& value) {
                // The default value has no name, so it gives no file to look for.
                if (value.nameLength == 0) return;
                const std::wstring name = value.Name();
                ShowCurrentItem(ValueItem(HKEY_LOCAL_MACHINE, listKey, name));
                if (value.type != REG_SZ) return;
                // Dereferenced without a test, so the REG_SZ check must stay ahead of it.
                const std::wstring text = *value.Text();
                // The folder is taken literally: no environment references are expanded.
                if (!text.empty() && !FileExists(JoinPath(UnquoteSpaces(TrimSpaces(text)), name)))
                    ReportFinding(App().helpFileResults, kGroupShared,
                                  {1, HKEY_LOCAL_MACHINE, listKey, name, text, L"REGISTRY_ERROR_25", 1});
            });
            // Ends the whole check, not just this list.
            if (!goOn) return;
        }
    }
}
