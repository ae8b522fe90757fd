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
    std::unordered_map<std::wstring, size_t> index;  // upper-cased name -> first position
    bool hasIrregularNames = false;                  // names the index cannot answer for: fall back on the scan
};

extern NameList ExtensionKeyList;  // ".ext" keys
extern NameList PlainClassList;    // names without a dot
extern NameList DottedClassList;   // names with a dot after the first character
extern NameList ApplicationList;   // HKCR\Applications subkeys
extern NameList ClassIdList;       // HKCR\CLSID subkeys

void RebuildClassLists();
// Empties ClassIdList and fills it from HKCR\CLSID again; false when that key
// could not be selected or enumerated (the list is then empty or short).
bool RefillClassIdList();
bool InNameList(const NameList& list, const std::wstring& name);
// True for the top-level HKCR names that never go into the first three lists.
bool IsFilteredClassName(const std::wstring& name);
