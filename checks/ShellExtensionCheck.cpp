// The context menu handlers registered for all files, then the file class
// check on every class key of HKEY_CLASSES_ROOT.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/ClassNameLists.h"
#include "checks/FileClassCheck.h"
#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"

namespace {

const HKEY kRoot = HKEY_CLASSES_ROOT;
const std::wstring kHandlersKey = L"*\\shellex\\ContextMenuHandlers";

void CheckHandler(CNtRegistry& reg, const std::wstring& handlerKey) {
    ResultList& results = App().classResults;
    StringList names;
    reg.EnumValueNames(names);
    if (names.empty()) {
        RecordUnlessIgnored(results, kRoot, 0, handlerKey, L"", L"", L"", L"REGISTRY_ERROR_21");
        return;
    }
    for (const std::wstring& name : names) {
        DWORD size = 0;
        if (name.empty() && IsStringType(reg.GetValueInfo(name, size))) {
            // A handler named by something other than a class identifier is not ours to judge.
            const std::optional<std::wstring> text = reg.ReadText(name);
            if (!text) {
            } else if (text->empty()) {
                RecordUnlessIgnored(results, kRoot, 0, handlerKey, L"", L"", L"", L"REGISTRY_ERROR_21");
            } else if (text->find(L'{') != std::wstring::npos && !IsKnownClassId(*text)) {
                RecordUnlessIgnored(results, kRoot, 0, handlerKey, L"", *text, *text, L"REGISTRY_ERROR_21");
            }
        }
        YieldScanThread();
    }
}

// False when a stop was requested.
bool CheckContextMenuHandlers(const RegistryView& view) {
    CNtRegistry reg;
    const std::wstring handlersKey = view.ClassesKey(kHandlersKey);
    if (!SelectStartKey(reg, kRoot, handlersKey) || reg.GetSubKeyCount() <= 0) return true;
    StringList handlers;
    reg.EnumSubKeys(handlers);
    for (const std::wstring& handler : handlers) {
        if (ScanStopRequested()) return false;
        const std::wstring handlerKey = handlersKey + L"\\" + handler;
        if (SelectKey(reg, kRoot, handlerKey)) CheckHandler(reg, handlerKey);
        YieldScanThread();
    }
    return true;
}

// False when a stop was requested.
bool CheckClassKeys(const NameList& list, const RegistryView& view) {
    CNtRegistry reg;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return false;
        const std::wstring name = view.ClassesKey(list[i]);
        if (SelectKey(reg, kRoot, name)) {
            ShowCurrentItem(L"HKEY_CLASSES_ROOT\\" + name);
            CheckFileClass(name, ClassVariant::kClass);
        }
        YieldScanThread();
    }
    return true;
}

}  // namespace

void CheckShellExtensions() {
    if (ScanStopRequested()) return;
    RebuildClassLists();
    if (!CheckContextMenuHandlers(kNativeView)) return;
    if (!CheckClassKeys(PlainClassList, kNativeView)) return;
    if (!CheckClassKeys(DottedClassList, kNativeView)) return;
    if (MachineViews().size() < 2) return;
    // The 32-bit view's own class keys; the lists now hold the names of both views.
    Wow64ClassNames wow64;
    AddWow64ClassLists(wow64);
    const PathViewScope paths(PathView::kWow64);
    if (!CheckContextMenuHandlers(kWow64View)) return;
    if (!CheckClassKeys(wow64.plainClasses, kWow64View)) return;
    CheckClassKeys(wow64.dottedClasses, kWow64View);
}
