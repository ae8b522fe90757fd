/*
 * Text and path helpers shared by the checks, with the steps that begin a walk and record a
 * finding. SelectStartKey settles whether a check has a key to walk, and ReportFinding filters
 * what the check found before it reaches a result list. Most helpers return a new string;
 * ReplaceAll edits its argument.
 */
#include "checks/CheckText.h"

#include <shlwapi.h>

#include "base/Environment.h"
#include "checks/FindingReporter.h"
#include "checks/RegistryViews.h"
#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"

std::wstring WindowsFolder() {
    std::wstring folder = EnvironmentVariable(L"windir");
    size_t lastSlash = folder.rfind(L'\\');
    // A windir that already ends in a backslash keeps just that one.
    if (lastSlash != std::wstring::npos && lastSlash >= 2 && lastSlash + 1 != folder.size()) folder += L'\\';
    return folder;
}

std::wstring LowerCase(const std::wstring& text) {
    std::wstring lower = text;
    if (!lower.empty()) CharLowerBuffW(&lower[0], static_cast<DWORD>(lower.size()));
    return lower;
}

std::wstring UnquoteSpaces(const std::wstring& text) {
    if (text.empty() || text.front() != L'"') return text;
    if (text.size() == 1) return std::wstring();
    // Quotes go only as a pair around the whole text: "a b" loses them, "a b" /s keeps them.
    if (text.back() != L'"') return text;
    return text.substr(1, text.size() - 2);
}

std::wstring TrimLeadingBackslashes(const std::wstring& text) {
    size_t begin = text.find_first_not_of(L'\\');
    return begin == std::wstring::npos ? std::wstring() : text.substr(begin);
}

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    if (from.empty()) return;
    // The search resumes behind the inserted text, so replacing a with aa turns aba into aabaa and
    // ends. An empty from would match forever, hence the test above.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

bool HasValueNamed(const StringList& names, const wchar_t* name) {
    for (const std::wstring& n : names)
        if (n == name) return true;
    return false;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\') return folder + name;
    return folder + L'\\' + name;
}

std::wstring FullKeyPath(HKEY root, const std::wstring& subKey) { return RootKeyName(root) + L'\\' + subKey; }

std::wstring ValueItem(HKEY root, const std::wstring& subKey, const std::wstring& valueName) {
    return FullKeyPath(root, subKey) + L" [" + valueName + L"]";
}

// Returns true only when the finding was added; ignored entries and those in volatile keys are
// dropped before a record is built.
bool ReportFinding(ResultList& list, int group, const FindingFields& fields) {
    if (IsIgnored(fields.root, fields.subKey, fields.valueName, fields.valueData) ||
        InVolatileKey(fields.root, fields.subKey))
        return false;
    AddFinding(list, group,
               BuildFinding(fields.root, fields.kind, fields.subKey, fields.valueName, fields.valueData,
                            fields.errorCode, fields.checked));
    return true;
}

bool SelectStartKey(CNtRegistry& reg, HKEY root, const std::wstring& path) {
    // The 32-bit view's name for a key the views share: the native view walks it.
    if (IsSharedWithNativeView(root, path)) return false;
    if (reg.SetKey(root, path, false)) return true;
    OwnedKey key;
    // This second open only finds out why the first failed; the option opens a link itself instead
    // of its target.
    LONG status = RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, key.Receive());
    // A start key that is a link leads to a key walked under its own name, or to none.
    const bool link = status == ERROR_SUCCESS && IsLinkKey(key.Get());
    // Only a key that exists but could not be selected, or that denies access, is recorded as
    // skipped; a missing key is not.
    if ((status == ERROR_SUCCESS && !link) || status == ERROR_ACCESS_DENIED) RecordSkippedKey(FullKeyPath(root, path));
    return false;
}
