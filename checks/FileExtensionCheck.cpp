// Every extension key of HKEY_CLASSES_ROOT: an empty key, a default class that
// is not registered, and the file class check on the key.
#include "checks/FileExtensionCheck.h"

#include "checks/Checks.h"
#include "checks/ClassCheckCommon.h"
#include "checks/ClassNameLists.h"
#include "checks/FileClassCheck.h"
#include "checks/KeySelection.h"
#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"
#include "scan/IgnoreList.h"
#include "scan/ScanDriver.h"

namespace {

const HKEY kRoot = HKEY_CLASSES_ROOT;

void CheckDefaultClass(CNtRegistry& reg, const std::wstring& extension, const StringList& values) {
    ResultList& results = App().fileExtResults;
    for (const std::wstring& name : values) {
        DWORD size = 0;
        if (name.empty() && IsStringType(reg.GetValueInfo(name, size))) {
            const std::optional<std::wstring> read = reg.ReadText(name);
            const std::wstring& text = read ? *read : name;
            // Class identifier references are left to the COM check.
            if (read && LowerCase(text).find(L"clsid") == std::wstring::npos && !IsKnownClass(text) &&
                RecordUnlessIgnored(results, kRoot, 1, extension, L"", text, text, L"REGISTRY_ERROR_21") &&
                reg.GetSubKeyCount() == 0 && reg.GetValueCount() == 1)
                RecordUnlessIgnored(results, kRoot, 0, extension, L"", L"", L"", L"REGISTRY_ERROR_4");
        }
        YieldScanThread();
    }
}

// False when a stop was requested.
bool CheckExtensionKeys(const NameList& extensions, const RegistryView& view) {
    CNtRegistry reg;
    const size_t count = extensions.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return false;
        const std::wstring extension = view.ClassesKey(extensions[i]);
        if (!SelectKey(reg, kRoot, extension)) {
            YieldScanThread();
            continue;
        }
        ShowCurrentItem(L"HKEY_CLASSES_ROOT\\" + extension);
        StringList values;
        reg.EnumValueNames(values);
        if (values.empty()) {
            if (reg.GetSubKeyCount() == 0)
                RecordUnlessIgnored(App().fileExtResults, kRoot, 0, extension, L"", L"", L"", L"REGISTRY_ERROR_15");
        } else {
            CheckDefaultClass(reg, extension, values);
        }
        CheckFileClass(extension, ClassVariant::kExtension);
        YieldScanThread();
    }
    return true;
}

}  // namespace

void CheckFileExtensions() {
    if (ScanStopRequested()) return;
    RebuildClassLists();
    if (!CheckExtensionKeys(ExtensionKeyList, kNativeView)) return;
    if (MachineViews().size() > 1) {
        // The 32-bit view's own extension keys; the lists now hold the names of both views.
        Wow64ClassNames wow64;
        AddWow64ClassLists(wow64);
        const PathViewScope paths(PathView::kWow64);
        if (!CheckExtensionKeys(wow64.extensions, kWow64View)) return;
    }
    CheckExplorerFileExts();
}
