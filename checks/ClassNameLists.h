// The program-wide lists of names registered under HKEY_CLASSES_ROOT, rebuilt
// at the start of the checks that consult them. Scan thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CNtRegistry;

// Names in the order they were added, packed end to end in blocks: a machine
// has tens of thousands of class names, and a string object apiece would cost
// twice their characters again.
class NameStore {
public:
    void Clear();
    void Add(const wchar_t* name, size_t length);
    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    std::wstring operator[](size_t i) const;
    const wchar_t* Chars(size_t i) const;  // NUL-terminated
    std::vector<std::wstring> Names() const;

private:
    struct Entry {
        uint32_t block;
        uint32_t offset;
        uint32_t length;
    };
    std::vector<std::vector<wchar_t>> blocks;
    std::vector<Entry> entries;
};

// A list of names in registry order with a case-insensitive membership index.
// Contains() answers exactly as a linear lstrcmpiW scan would. One thread at a
// time: Contains() sorts what was added since the last question.
class NameList {
public:
    void Clear();
    void Add(const std::wstring& name) { Add(name.c_str(), name.size()); }
    void Add(const wchar_t* name, size_t length);
    bool Contains(const std::wstring& name) const;
    bool ContainsByLinearScan(const std::wstring& name) const;
    // The key below HKEY_CLASSES_ROOT whose subkey names were added ("" for
    // the root). A list read by index while another program adds or removes
    // keys can miss names that stayed: InNameList asks the registry again
    // about a name the list lacks.
    void AddSource(const std::wstring& path) { sources.push_back(path); }
    // A subkey of that name is there now, below one of the sources.
    bool NamedKeyExists(const std::wstring& name) const;

    std::vector<std::wstring> Names() const { return store.Names(); }
    size_t size() const { return store.size(); }
    bool empty() const { return store.empty(); }
    std::wstring operator[](size_t i) const { return store[i]; }

private:
    struct IndexEntry {
        uint64_t hash;
        uint32_t position;
        bool operator<(const IndexEntry& other) const {
            return hash != other.hash ? hash < other.hash : position < other.position;
        }
    };
    void SortIndex() const;

    NameStore store;
    // Hash of each plain-ASCII name's folded key and its position, sorted by
    // hash before the first question after an Add. Hashes, not key strings,
    // and a flat vector, not a hash map: every hit is compared in full anyway.
    mutable std::vector<IndexEntry> index;
    mutable size_t sortedEntries = 0;
    std::vector<uint32_t> irregular;  // positions of the other names, always compared in full
    std::vector<std::wstring> sources;
};

// Reads the subkey names of the key reg has selected into names; false when
// that failed, so the list cannot be trusted to be whole.
bool ReadSubKeyNames(CNtRegistry& reg, NameStore& names);
bool ReadSubKeyNames(CNtRegistry& reg, NameList& names);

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
// Contains, or else NamedKeyExists: a name the list missed while its key
// changed is not taken for one that is not registered.
bool InNameList(const NameList& list, const std::wstring& name);
// True for the top-level HKCR names that never go into the first three lists.
bool IsFilteredClassName(const std::wstring& name);
