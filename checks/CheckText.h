// Small text and path pieces that several checks share when they turn
// registry data into file paths, and the one way they record a finding.
#pragma once

#include <windows.h>

#include <string>

#include "checks/KeySelection.h"
#include "registry/NtRegistry.h"
#include "scan/ScanResult.h"

// The "windir" variable (empty when unset), with a backslash put behind it
// when its last backslash follows the drive part (C:\WINDOWS gives C:\WINDOWS\).
std::wstring WindowsFolder();
std::wstring LowerCase(const std::wstring& text);
// Removes one pair of enclosing double quotes, as PathUnquoteSpacesW does.
std::wstring UnquoteSpaces(const std::wstring& text);
std::wstring TrimLeadingBackslashes(const std::wstring& text);
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to);
bool Contains(const std::wstring& text, const std::wstring& part);
// An exact, case-sensitive match among enumerated value names.
bool HasValueNamed(const StringList& names, const wchar_t* name);
// folder\name with exactly one backslash between them.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// "<root name>\<subKey>"
std::wstring FullKeyPath(HKEY root, const std::wstring& subKey);
// "<root name>\<subKey> [<value name>]": a value as the scan page shows what it examines.
std::wstring ValueItem(HKEY root, const std::wstring& subKey, const std::wstring& valueName);

// Selects the key a check starts from. When that fails for a key that
// exists (it refuses to be read), the key is recorded as
// skipped, so that a scan without the rights does not pass for a clean one.
// A 32-bit view's key that is the native one (shared by the views) is not
// selected: the native view walks it.
bool SelectStartKey(CNtRegistry& reg, HKEY root, const std::wstring& path);

struct FindingFields {
    int kind;
    HKEY root;
    std::wstring subKey;
    std::wstring valueName;
    std::wstring valueData;
    const wchar_t* errorCode;
    int checked;
};
// Hands the finding to AddFinding unless the ignore list names it (asked
// with the finding's own root, key, value name and data). True if recorded.
bool ReportFinding(ResultList& list, int group, const FindingFields& fields);
