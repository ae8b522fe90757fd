// Broken COM registrations: classes, type libraries and interfaces.
#include "checks/Checks.h"
#include "checks/ComRegistrationWalks.h"
#include "scan/ScanDriver.h"

ComScanContext::ComScanContext() : reporter(App().comResults, kGroupBrenmar, HKEY_CLASSES_ROOT) {}

bool ReadSubKeyNames(CNtRegistry& reg, NameList& names) {
    StringList list;
    LONG status = reg.EnumSubKeys(list);
    for (const std::wstring& name : list) names.Add(name);
    return status == 1;
}

bool IsKeyWithoutValues(CNtRegistry& reg, const std::wstring& path) {
    if (!reg.SetKey(HKEY_CLASSES_ROOT, path, false)) return false;
    StringList values;
    return reg.EnumValueNames(values) == 1 && values.empty();
}

std::wstring ClassesRootItem(const std::wstring& path) { return RootKeyName(HKEY_CLASSES_ROOT) + L"\\" + path; }

void CheckComRegistration() {
    if (ScanStopRequested()) return;
    ComScanContext com;
    if (com.reg.SetKey(HKEY_CLASSES_ROOT, L"TypeLib", false))
        com.typeLibrariesKnown = ReadSubKeyNames(com.reg, com.typeLibraries);
    if (!WalkComClasses(com)) return;
    WalkTypeLibraries(com);
    WalkInterfaces(com);
}
