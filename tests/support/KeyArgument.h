// A key named on a test tool's command line: "HKLM\...", "HKCU\...",
// "HKCR\...", "HKU\..." or the full root names.
#pragma once

#include <windows.h>

#include <string>

inline bool SplitKeyArgument(const std::wstring& full, HKEY& root, std::wstring& path) {
    const struct {
        const wchar_t* name;
        HKEY root;
    } roots[] = {{L"HKLM", HKEY_LOCAL_MACHINE}, {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                 {L"HKCU", HKEY_CURRENT_USER},  {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                 {L"HKCR", HKEY_CLASSES_ROOT},  {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                 {L"HKU", HKEY_USERS},          {L"HKEY_USERS", HKEY_USERS}};
    const size_t slash = full.find(L'\\');
    const std::wstring name = full.substr(0, slash);
    for (const auto& r : roots) {
        if (name == r.name) {
            root = r.root;
            path = slash == std::wstring::npos ? std::wstring() : full.substr(slash + 1);
            return true;
        }
    }
    return false;
}
