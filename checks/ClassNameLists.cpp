/*
 * Reads the names registered under HKEY_CLASSES_ROOT into lists and answers, without regard to
 * case, whether a name is among them. NameStore packs the characters into blocks; NameList adds an
 * index of hashes that is sorted on the first question after an addition. A list also remembers
 * the keys it was read from, so that InNameList can ask the registry about a name it lacks.
 * RebuildClassLists must come before AddWow64ClassLists, because the first empties the shared
 * lists and the second adds to them.
 */
#include "checks/ClassNameLists.h"

#include <windows.h>

#include <algorithm>

#include "base/CaseInsensitiveKey.h"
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
    // Windows' own per-user store (the user's Software\Classes\Local
    // Settings: AppModel, AppContainer, MuiCache), not a class; the empty-key
    // check leaves it alone as well.
    L"Local Settings",
};

// The index key's hash: regular names equal to the comparison always share
// a hash; names sharing a hash are compared in full.
uint64_t IndexHash(const wchar_t* name, size_t length, bool& regular) {
    CaseInsensitiveKey key;
    key.Add(std::wstring_view(name, length));
    regular = key.Regular();
    return key.Hash();
}

bool FillFromKey(NameList& list, const std::wstring& path) {
    // Noted before the key is opened, so NamedKeyExists can still ask there when the reading below
    // fails.
    list.AddSource(path);
    CNtRegistry reg;
    return reg.SetKey(HKEY_CLASSES_ROOT, path, false) && ReadSubKeyNames(reg, list);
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
    for (ClassKeyNames* target : {&lists, alsoInto})
        if (target)
            for (NameList* list : {target->extensions, target->plainClasses, target->dottedClasses})
                list->AddSource(path ? path : L"");
    OwnedKey root;
    // A null path opens HKEY_CLASSES_ROOT itself. On failure the lists gain no names, only their
    // sources.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, root.Receive()) != ERROR_SUCCESS) return;
    KeyFigures figures;
    LONG status = RegQueryInfoKeyW(root.Get(), nullptr, nullptr, nullptr, &figures.subKeys, &figures.longestSubKey,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA && status != ERROR_INSUFFICIENT_BUFFER) return;
    EnumBuffers buffers;
    KeyEnumerator subKeys(root.Get(), KeyEnumerator::kSubKeys, buffers, figures);
    while (subKeys.Next()) {
        std::wstring name(subKeys.Name(), subKeys.NameLength());
        if (IsFilteredClassName(name)) continue;
        // The first dot decides: ".txt" has it at 0 and is an extension, "txtfile" has none and is
        // plain, "Word.Document.8" has it at 4 and is dotted.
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
}

}  // namespace

// Large enough that a class list needs few blocks, small enough that the last
// one's unused tail and a block's allocation stay small beside the scan.
const size_t kNameBlockChars = 32 * 1024;

void NameStore::Clear() {
    blocks.clear();
    entries.clear();
}

void NameStore::Add(const wchar_t* name, size_t length) {
    // A block takes a name only if the name and its NUL fit in the reserved room, so its
    // characters do not move and pointers from Chars hold until Clear.
    if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < length + 1) {
        blocks.emplace_back();
        blocks.back().reserve(std::max(kNameBlockChars, length + 1));
    }
    std::vector<wchar_t>& block = blocks.back();
    // Recorded before the characters go in, while block.size() is still the new name's offset:
    // after "abc" in a fresh block the next offset is 4.
    entries.push_back(
        {static_cast<uint32_t>(blocks.size() - 1), static_cast<uint32_t>(block.size()), static_cast<uint32_t>(length)});
    block.insert(block.end(), name, name + length);
    block.push_back(L'\0');
}

const wchar_t* NameStore::Chars(size_t i) const { return blocks[entries[i].block].data() + entries[i].offset; }

std::wstring NameStore::operator[](size_t i) const { return std::wstring(Chars(i), entries[i].length); }

std::vector<std::wstring> NameStore::Names() const {
    std::vector<std::wstring> names;
    names.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) names.push_back((*this)[i]);
    return names;
}

bool ReadSubKeyNames(CNtRegistry& reg, NameStore& names) {
    return reg.ForEachSubKey([&](const wchar_t* name, DWORD length) { names.Add(name, length); }) == 1;
}

bool ReadSubKeyNames(CNtRegistry& reg, NameList& names) {
    return reg.ForEachSubKey([&](const wchar_t* name, DWORD length) { names.Add(name, length); }) == 1;
}

void NameList::Clear() {
    store.Clear();
    index.clear();
    sortedEntries = 0;
    irregular.clear();
    sources.clear();
}

bool NameList::NamedKeyExists(const std::wstring& name) const {
    // A name with a backslash would name a key further down, not a subkey.
    if (name.empty() || name.find(L'\\') != std::wstring::npos) return false;
    for (const std::wstring& source : sources) {
        OwnedKey key;
        // An empty source stands for the root, where the name alone is the path; for source
        // "CLSID" it becomes "CLSID\name".
        const std::wstring path = source.empty() ? name : source + L'\\' + name;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS)
            return true;
    }
    return false;
}

void NameList::Add(const wchar_t* name, size_t length) {
    bool regular;
    uint64_t hash = IndexHash(name, length, regular);
    // The size before the addition is the position the name is about to get in the store, so this
    // must precede store.Add.
    const uint32_t position = static_cast<uint32_t>(store.size());
    if (regular)
        index.push_back({hash, position});
    else
        irregular.push_back(position);
    store.Add(name, length);
}

bool NameList::ContainsByLinearScan(const std::wstring& name) const {
    for (size_t i = 0; i < store.size(); ++i)
        if (lstrcmpiW(store.Chars(i), name.c_str()) == 0) return true;
    return false;
}

void NameList::SortIndex() const {
    if (sortedEntries == index.size()) return;
    // The part before sortedEntries is already in order. With 1000 sorted entries and 3 new ones,
    // only the 3 are sorted and then merged in.
    auto added = index.begin() + static_cast<std::ptrdiff_t>(sortedEntries);
    std::sort(added, index.end());
    std::inplace_merge(index.begin(), added, index.end());
    sortedEntries = index.size();
}

bool NameList::Contains(const std::wstring& name) const {
    if (store.empty()) return false;
    bool regular;
    uint64_t hash = IndexHash(name.c_str(), name.size(), regular);
    // An irregular name's hash cannot rule out an equal name, so the whole store is compared.
    if (!regular) return ContainsByLinearScan(name);
    SortIndex();
    // Position 0 sorts before other positions of the same hash, so the search lands on the first
    // entry of that hash.
    for (auto it = std::lower_bound(index.begin(), index.end(), IndexEntry{hash, 0});
         it != index.end() && it->hash == hash; ++it)
        if (lstrcmpiW(store.Chars(it->position), name.c_str()) == 0) return true;
    // Irregular names are not in the index, yet lstrcmpiW may find one equal to a regular name.
    for (uint32_t position : irregular)
        if (lstrcmpiW(store.Chars(position), name.c_str()) == 0) return true;
    return false;
}

bool IsFilteredClassName(const std::wstring& name) {
    for (const wchar_t* filtered : kFilteredNames)
        if (lstrcmpiW(name.c_str(), filtered) == 0) return true;
    return false;
}

bool InNameList(const NameList& list, const std::wstring& name) {
    // The list is asked first because the registry question opens a key for each source.
    return list.Contains(name) || list.NamedKeyExists(name);
}

bool RefillClassIdList(bool withWow64) {
    ClassIdList.Clear();
    if (!FillFromKey(ClassIdList, L"CLSID")) return false;
    // The result is not looked at: the 32-bit key may be absent, and the native classes alone are
    // a usable list.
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
    // One walk fills both sets. A name present in both views then stands twice in the shared
    // lists, which does not change what Contains answers.
    FillTopLevelLists(L"Wow6432Node", walked, &known);
    FillFromKey(ApplicationList, L"Wow6432Node\\Applications");
    FillFromKey(ClassIdList, L"Wow6432Node\\CLSID");
}
