// Helpers shared by the tests of the file class, open-command, shell
// extension and extension checks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "scan/ScanResult.h"

// The Describe() text of a finding below HKEY_CLASSES_ROOT / HKEY_CURRENT_USER.
inline std::string Hkcr(int kind, const std::wstring& subKey, const std::wstring& valueName,
                        const std::wstring& valueData, const std::wstring& errorCode) {
    return Describe(MakeFinding(kind, L"HKEY_CLASSES_ROOT\\" + subKey, valueName, valueData, errorCode));
}
inline std::string Hkcu(int kind, const std::wstring& subKey, const std::wstring& valueName,
                        const std::wstring& valueData, const std::wstring& errorCode) {
    return Describe(MakeFinding(kind, L"HKEY_CURRENT_USER\\" + subKey, valueName, valueData, errorCode));
}
typedef std::vector<std::string> Lines;

// Puts entries on the ignore list for the life of the object.
class IgnoreEntries {
public:
    explicit IgnoreEntries(const std::vector<std::wstring>& entries) { App().ignoreList = entries; }
    ~IgnoreEntries() { App().ignoreList.clear(); }
};

// Makes the "path" variable name only the given folders for the life of the object.
class SearchPathOverride {
public:
    explicit SearchPathOverride(const std::wstring& value) {
        std::vector<wchar_t> buffer(32767);
        DWORD length = GetEnvironmentVariableW(L"PATH", buffer.data(), 32767);
        hadValue = length > 0 && length < 32767;
        if (hadValue) saved.assign(buffer.data(), length);
        SetEnvironmentVariableW(L"PATH", value.c_str());
    }
    ~SearchPathOverride() { SetEnvironmentVariableW(L"PATH", hadValue ? saved.c_str() : nullptr); }

private:
    std::wstring saved;
    bool hadValue = false;
};
