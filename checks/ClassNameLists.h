// The program-wide lists of names registered under HKEY_CLASSES_ROOT, rebuilt
// at the start of the checks that consult them. Scan thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// A list of names in registry order with a case-insensitive membership index.
// Contains() answers exactly as a linear lstrcmpiW scan would.
class NameList {
public:
    void Clear();
    void Add(const std::wstring& name);
    bool Contains(const std::wstring& name) const;
    bool ContainsByLinearScan(const std::wstring& name) const;

    const std::vector<std::wstring>& Names() const { return names; }
    size_t size() const { return names.size(); }
    bool empty() const { return names.empty(); }
    std::vector<std::wstring>::const_iterator begin() const { return names.begin(); }
    std::vector<std::wstring>::const_iterator end() const { return names.end(); }
    const std::wstring& operator[](size_t i) const { return names[i]; }

private:
    std::vector<std::wstring> names;
    std::unordered_multimap<std::wstring, size_t> index;  // key of each plain-ASCII name -> its position
    std::vector<size_t> irregular;                        // positions of the other names, always compared in full
};

extern NameList ExtensionKeyList;  // ".ext" keys
extern NameList PlainClassList;    // names without a dot
extern NameList DottedClassList;   // names with a dot after the first character
extern NameList ApplicationList;   // HKCR\Applications subkeys
extern NameList ClassIdList;       // HKCR\CLSID subkeys

void RebuildClassLists();

// The top-level names of HKEY_CLASSES_ROOT\Wow6432Node that the class walks
// take in the 32-bit view.
struct Wow64ClassNames {
    NameList extensions;
    NameList plainClasses;
    NameList dottedClasses;
};
// Fills names from HKEY_CLASSES_ROOT\Wow6432Node and adds them, with that
// view's Applications and CLSID subkeys, to the program-wide lists: a name
// registered in either view counts as registered. Call after
// RebuildClassLists; nothing is added when the view has no classes.
void AddWow64ClassLists(Wow64ClassNames& names);
// Empties ClassIdList and fills it from HKCR\CLSID again; false when that key
// could not be selected or enumerated (the list is then empty or short).
// withWow64 adds the classes of HKCR\Wow6432Node\CLSID where it exists.
bool RefillClassIdList(bool withWow64 = false);
bool InNameList(const NameList& list, const std::wstring& name);
// True for the top-level HKCR names that never go into the first three lists.
bool IsFilteredClassName(const std::wstring& name);
