// Explorer's per-user list of extensions: entries left empty, and open-with
// lists that name nothing registered.
#include <windows.h>

#include "checks/ClassCheckCommon.h"
#include "checks/FileExtensionCheck.h"
#include "checks/KeySelection.h"
#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"

namespace {

const HKEY kRoot = HKEY_CURRENT_USER;
const std::wstring kFileExtsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

// A length of -1 makes the comparison run to the terminating null of both names, and TRUE ignores
// case, as the registry does for key names.
bool SameName(const std::wstring& name, const wchar_t* expected) {
    return CompareStringOrdinal(name.c_str(), -1, expected, -1, TRUE) == CSTR_EQUAL;
}

// The empty value name and data make this a finding about the key itself. CheckProgids and
// CheckTwoSubKeys take the result as their verdict on a subkey, so a false here keeps the entry
// above it from being reported.
bool RecordKey(const std::wstring& subKey, const wchar_t* errorCode) {
    return RecordUnlessIgnored(App().fileExtResults, kRoot, 0, subKey, L"", L"", L"", errorCode);
}

// Looks at the key that reg has selected at that moment, so the caller selects first. A default
// value that is set is listed with an empty name and counts as a value.
bool HasValues(CNtRegistry& reg) {
    StringList values;
    reg.EnumValueNames(values);
    return !values.empty();
}

// The OpenWithProgids key of an entry with one or two subkeys. True when it is
// broken: empty and reported, or naming no registered class at all.
bool CheckProgids(const std::wstring& progidsKey, const wchar_t* emptyKeyCode) {
    CNtRegistry reg;
    if (!SelectKey(reg, kRoot, progidsKey)) return false;
    StringList names;
    reg.EnumValueNames(names);
    if (names.empty()) return RecordKey(progidsKey, emptyKeyCode);
    bool anyListed = false;
    for (const std::wstring& name : names) {
        // The default value names no class: it is not reported, and it does not save the key
        // either.
        if (name.empty()) continue;
        if (IsKnownClass(name))
            anyListed = true;
        else
            RecordUnlessIgnored(App().fileExtResults, kRoot, 1, progidsKey, name, L"", reg.ReadText(name).value_or(L""),
                                L"REGISTRY_ERROR_29");
    }
    // One registered name keeps the key. With "A.1" registered and "B.1" not, only the value "B.1"
    // is recorded; with neither registered, both values and then the key are.
    if (anyListed) return false;
    RecordKey(progidsKey, L"REGISTRY_ERROR_2");
    return true;
}

// With its only subkey broken and no values of its own, the entry has nothing left to offer and is
// reported too. A subkey of another name is left alone, and so is its entry.
void CheckSingleSubKey(const std::wstring& entryKey, const std::wstring& subName, bool entryHasValues) {
    const std::wstring subKey = entryKey + L"\\" + subName;
    if (SameName(subName, L"OpenWithList")) {
        CNtRegistry reg;
        if (!SelectKey(reg, kRoot, subKey) || HasValues(reg)) return;
        RecordKey(subKey, L"REGISTRY_ERROR_19");
        if (!entryHasValues) RecordKey(entryKey, L"REGISTRY_ERROR_2");
    } else if (SameName(subName, L"OpenWithProgids")) {
        if (CheckProgids(subKey, L"REGISTRY_ERROR_29") && !entryHasValues) RecordKey(entryKey, L"REGISTRY_ERROR_2");
    }
}

// Both flags can be set only when the two subkeys are exactly OpenWithList and OpenWithProgids. A
// subkey of any other name leaves one flag false, which keeps the entry.
void CheckTwoSubKeys(const std::wstring& entryKey, const StringList& subNames, bool entryHasValues) {
    bool listBroken = false, progidsBroken = false;
    for (const std::wstring& subName : subNames) {
        const std::wstring subKey = entryKey + L"\\" + subName;
        if (SameName(subName, L"OpenWithList")) {
            CNtRegistry reg;
            if (SelectKey(reg, kRoot, subKey) && !HasValues(reg)) listBroken = RecordKey(subKey, L"REGISTRY_ERROR_19");
        } else if (SameName(subName, L"OpenWithProgids")) {
            progidsBroken = CheckProgids(subKey, L"REGISTRY_ERROR_2");
        }
    }
    if (listBroken && progidsBroken && !entryHasValues) RecordKey(entryKey, L"REGISTRY_ERROR_2");
}

}  // namespace

void CheckExplorerFileExts() {
    CNtRegistry reg;
    if (!SelectKey(reg, kRoot, kFileExtsKey)) return;
    StringList extensions;
    reg.EnumSubKeys(extensions);
    for (const std::wstring& extension : extensions) {
        const std::wstring entryKey = kFileExtsKey + L"\\" + extension;
        if (!SelectKey(reg, kRoot, entryKey)) {
            YieldScanThread();
            continue;
        }
        ShowCurrentItem(L"HKEY_CURRENT_USER\\" + entryKey);
        StringList subNames;
        reg.EnumSubKeys(subNames);
        // Read while reg still has the entry selected; the helpers below open subkeys through a
        // CNtRegistry of their own and get this answer as a parameter.
        const bool hasValues = HasValues(reg);
        if (subNames.empty()) {
            if (!hasValues) RecordKey(entryKey, L"REGISTRY_ERROR_2");
        } else if (subNames.size() == 1) {
            CheckSingleSubKey(entryKey, subNames[0], hasValues);
        } else if (subNames.size() == 2) {
            // An entry with three or more subkeys is not judged at all.
            CheckTwoSubKeys(entryKey, subNames, hasValues);
        }
        YieldScanThread();
    }
}
