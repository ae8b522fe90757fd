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

// Printable ASCII: beyond it the locale's case-insensitive comparison may do
// more than fold case (ignorable, expanded or specially weighted characters).
bool IsRegularChar(wchar_t ch) { return ch >= 0x20 && ch < 0x7F; }

// The index key: upper case, without hyphens and apostrophes, which the
// comparison weighs specially. Names equal to the comparison always share a
// key; names sharing a key are compared in full.
std::wstring IndexKey(const std::wstring& name, bool& regular) {
    std::wstring key;
    key.reserve(name.size());
    regular = true;
    for (wchar_t ch : name) {
        if (!IsRegularChar(ch)) regular = false;
        if (ch == L'-' || ch == L'\'') continue;
        key.push_back(ch >= L'a' && ch <= L'z' ? static_cast<wchar_t>(ch - L'a' + L'A') : ch);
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

// Where FillTopLevelLists sorts names into.
struct ClassKeyNames {
    NameList* extensions;
    NameList* plainClasses;
    NameList* dottedClasses;
};

// Sorts the top-level names of the key (HKEY_CLASSES_ROOT itself for an
// empty path) into the lists, and into the second set of lists when given.
void FillTopLevelLists(const wchar_t* path, ClassKeyNames& lists, ClassKeyNames* alsoInto) {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &root) != ERROR_SUCCESS) return;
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
        for (ClassKeyNames* target : {&lists, alsoInto}) {
            if (!target) continue;
            if (dot == 0)
                target->extensions->Add(name);
            else if (dot == std::wstring::npos)
                target->plainClasses->Add(name);
            else
                target->dottedClasses->Add(name);
        }
    }
    RegCloseKey(root);
}

}  // namespace

void NameList::Clear() {
    names.clear();
    index.clear();
    irregular.clear();
}

void NameList::Add(const std::wstring& name) {
    bool regular;
    std::wstring key = IndexKey(name, regular);
    if (regular)
        index.emplace(key, names.size());
    else
        irregular.push_back(names.size());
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
    std::wstring key = IndexKey(name, regular);
    if (!regular) return ContainsByLinearScan(name);
    auto range = index.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (lstrcmpiW(names[it->second].c_str(), name.c_str()) == 0) return true;
    for (size_t position : irregular)
        if (lstrcmpiW(names[position].c_str(), name.c_str()) == 0) return true;
    return false;
}

bool IsFilteredClassName(const std::wstring& name) {
    for (const wchar_t* filtered : kFilteredNames)
        if (lstrcmpiW(name.c_str(), filtered) == 0) return true;
    return false;
}

bool InNameList(const NameList& list, const std::wstring& name) { return list.Contains(name); }

bool RefillClassIdList(bool withWow64) {
    ClassIdList.Clear();
    if (!FillFromKey(ClassIdList, L"CLSID")) return false;
    if (withWow64) FillFromKey(ClassIdList, L"Wow6432Node\\CLSID");
    return true;
}

void RebuildClassLists() {
    ExtensionKeyList.Clear();
    PlainClassList.Clear();
    DottedClassList.Clear();
    ApplicationList.Clear();
    ClassIdList.Clear();
    ClassKeyNames lists = {&ExtensionKeyList, &PlainClassList, &DottedClassList};
    FillTopLevelLists(nullptr, lists, nullptr);
    FillFromKey(ApplicationList, L"Applications");
    FillFromKey(ClassIdList, L"CLSID");
}

void AddWow64ClassLists(Wow64ClassNames& names) {
    names.extensions.Clear();
    names.plainClasses.Clear();
    names.dottedClasses.Clear();
    ClassKeyNames walked = {&names.extensions, &names.plainClasses, &names.dottedClasses};
    ClassKeyNames known = {&ExtensionKeyList, &PlainClassList, &DottedClassList};
    FillTopLevelLists(L"Wow6432Node", walked, &known);
    FillFromKey(ApplicationList, L"Wow6432Node\\Applications");
    FillFromKey(ClassIdList, L"Wow6432Node\\CLSID");
}
