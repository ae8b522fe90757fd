// The context menu handlers registered for all files, then the file class
// check on every class key of HKEY_CLASSES_ROOT.
#include "checks/Checks.h"
#include "checks/ClassNameLists.h"
#include "checks/FileClassCheck.h"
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
            const std::wstring text = reg.ReadString(name, L"ERR");
            if (text.empty())
                RecordUnlessIgnored(results, kRoot, 0, handlerKey, L"", L"", L"", L"REGISTRY_ERROR_21");
            else if (text != L"ERR" && text.find(L'{') != std::wstring::npos && !InNameList(ClassIdList, text))
                RecordUnlessIgnored(results, kRoot, 0, handlerKey, L"", text, text, L"REGISTRY_ERROR_21");
        }
        Sleep(0);
    }
}

// False when a stop was requested.
bool CheckContextMenuHandlers() {
    CNtRegistry reg;
    if (!reg.SetKey(kRoot, kHandlersKey, false) || reg.GetSubKeyCount() <= 0) return true;
    StringList handlers;
    reg.EnumSubKeys(handlers);
    for (const std::wstring& handler : handlers) {
        if (ScanStopRequested()) return false;
        const std::wstring handlerKey = kHandlersKey + L"\\" + handler;
        if (reg.SetKey(kRoot, handlerKey, false)) CheckHandler(reg, handlerKey);
        Sleep(0);
    }
    return true;
}

// False when a stop was requested.
bool CheckClassKeys(const NameList& list) {
    CNtRegistry reg;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return false;
        const std::wstring& name = list[i];
        if (reg.SetKey(kRoot, name, false)) {
            ShowCurrentItem(L"HKEY_CLASSES_ROOT\\" + name);
            CheckFileClass(name, ClassVariant::kClass);
        }
        Sleep(0);
    }
    return true;
}

}  // namespace

void CheckShellExtensions() {
    if (ScanStopRequested()) return;
    RebuildClassLists();
    if (!CheckContextMenuHandlers()) return;
    if (!CheckClassKeys(PlainClassList)) return;
    CheckClassKeys(DottedClassList);
}
