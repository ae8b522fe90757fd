// Broken COM registrations: classes, type libraries and interfaces.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/ComRegistrationWalks.h"
#include "scan/ScanDriver.h"

ComScanContext::ComScanContext(const RegistryView& view)
    : view(view), reporter(App().comResults, kGroupShared, HKEY_CLASSES_ROOT) {}

bool ReadRegisteredNames(ComScanContext& com, const std::wstring& path, NameList& names) {
    // Noted before the reading, so InNameList can later ask both views about a name the lists
    // lack.
    names.AddSource(path);
    if (com.view.IsWow64()) names.AddSource(com.Key(path));
    if (!SelectStartKey(com.reg, HKEY_CLASSES_ROOT, path) || !ReadSubKeyNames(com.reg, names)) return false;
    if (com.view.IsWow64() && SelectStartKey(com.reg, HKEY_CLASSES_ROOT, com.Key(path)))
        ReadSubKeyNames(com.reg, names);
    return true;
}

bool IsKeyWithoutValues(CNtRegistry& reg, const std::wstring& path) {
    if (!SelectKey(reg, HKEY_CLASSES_ROOT, path)) return false;
    StringList values;
    // A failed enumeration gives false, so a key that cannot be read is not reported as empty.
    return reg.EnumValueNames(values) == 1 && values.empty();
}

std::wstring ClassesRootItem(const std::wstring& path) { return RootKeyName(HKEY_CLASSES_ROOT) + L"\\" + path; }

void CheckComRegistration() {
    if (ScanStopRequested()) return;
    for (const RegistryView& view : MachineViews()) {
        const PathViewScope paths(view.paths);
        ComScanContext com(view);
        // Must precede WalkComClasses, which judges the TypeLib references of classes by this list
        // and this flag.
        com.typeLibrariesKnown = ReadRegisteredNames(com, L"TypeLib", com.typeLibraries);
        // A stop ends the whole check, the remaining views included; WalkTypeLibraries has no such
        // result to test.
        if (!WalkComClasses(com)) return;
        WalkTypeLibraries(com);
        if (!WalkInterfaces(com)) return;
    }
}
