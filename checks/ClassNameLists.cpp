#include "checks/ClassNameLists.h"

#include <windows.h>

#include "registry/NtRegistry.h"

NameList ExtensionKeyList;
NameList PlainClassList;
NameList DottedClassList;
NameList ApplicationList;
NameList ClassIdList;

namespace {

const wchar_t* const kFilteredNames[] = {
    L"AppID",        L"CLSID",
    L"Interface",    L"Installer",
    L"TypeLib",      L"Folder",
    L"Applications", L"SystemFileAssociations",
    L"MIME",         L"Component Categories",
    L"Licenses",     L"PROTOCOLS",
    L"Record",       L"Software",
    L"DirectShow",   L"*",
    L"CID",          L"VerID",
    L"Wow6432Node",
};

// Characters for which the locale's case-insensitive comparison may do more
// than fold case (ignorable or specially weighted ones): names holding them
// are answered by the plain scan.
bool IsRegularChar(wchar_t ch) {
    if (ch < 0x20 || ch == L'-' || ch == L'\'') return false;
    return ch < 0x7F;
}

std::wstring FoldCase(const std::wstring& name, bool& regular) {
    std::wstring key = name;
    regular = true;
    for (wchar_t& ch : key) {
        if (!IsRegularChar(ch)) regular = false;
        if (ch >= L'a' && ch <= L'z') ch = static_cast<wchar_t>(ch - L'a' + L'A');
    }
    return key;
}

bool FillFromKey(NameList& list, const std::wstring& path) {
    CNtRegistry reg;
    if (!reg.SetKey(HKEY_CLASSES_ROOT, path, false)) return false;
    StringList names;
    LONG status = reg.EnumSubKeys(names);
    for (const std::wstring& name : names) list.Add(name);
    return status == 1;
}

void FillTopLevelLists() {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, nullptr, 0, KEY_READ, &root) != ERROR_SUCCESS) return;
    DWORD count = 0, longest = 0;
    LONG status = RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA && status != ERROR_INSUFFICIENT_BUFFER) {
        RegCloseKey(root);
        return;
    }
    std::vector<wchar_t> buffer(longest + 1);
    for (DWORD index = 0; index < count;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        status = RegEnumKeyExW(root, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) {
            buffer.resize(buffer.size() + 1);
            continue;
        }
        if (status != ERROR_SUCCESS) break;
        ++index;
        std::wstring name(buffer.data(), length);
        if (IsFilteredClassName(name)) continue;
        size_t dot = name.find(L'.');
        if (dot == 0)
            ExtensionKeyList.Add(name);
        else if (dot == std::wstring::npos)
            PlainClassList.Add(name);
        else
            DottedClassList.Add(name);
    }
    RegCloseKey(root);
}

}  // namespace

void NameList::Clear() {
    names.clear();
    index.clear();
    hasIrregularNames = false;
}

void NameList::Add(const std::wstring& name) {
    bool regular;
    std::wstring key = FoldCase(name, regular);
    if (!regular) hasIrregularNames = true;
    index.emplace(key, names.size());
    names.push_back(name);
}

bool NameList::ContainsByLinearScan(const std::wstring& name) const {
    for (const std::wstring& entry : names)
        if (lstrcmpiW(entry.c_str(), name.c_str()) == 0) return true;
    return false;
}

bool NameList::Contains(const std::wstring& name) const {
    if (names.empty()) return false;
    bool regular;
    std::wstring key = FoldCase(name, regular);
    if (!regular || hasIrregularNames) return ContainsByLinearScan(name);
    return index.find(key) != index.end();
}

bool IsFilteredClassName(const std::wstring& name) {
    for (const wchar_t* filtered : kFilteredNames)
        if (lstrcmpiW(name.c_str(), filtered) == 0) return true;
    return false;
}

bool InNameList(const NameList& list, const std::wstring& name) { return list.Contains(name); }

bool RefillClassIdList() {
    ClassIdList.Clear();
    return FillFromKey(ClassIdList, L"CLSID");
}

void RebuildClassLists() {
    ExtensionKeyList.Clear();
    PlainClassList.Clear();
    DottedClassList.Clear();
    ApplicationList.Clear();
    ClassIdList.Clear();
    FillTopLevelLists();
    FillFromKey(ApplicationList, L"Applications");
    FillFromKey(ClassIdList, L"CLSID");
}
