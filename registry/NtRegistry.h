// Registry access for every part of the program: one object remembers a root
// key and a path below it, and each operation opens that key afresh, does its
// work and closes it again. Nothing is cached and nothing throws.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

typedef std::vector<std::wstring> StringList;

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS";
// any other handle is named "HKEY_LOCAL_MACHINE".
std::wstring RootKeyName(HKEY root);
// Exact, case-sensitive match of the four names; anything else gives HKLM.
HKEY RootKeyFromName(const std::wstring& name);
// True only for the four predefined root handles.
bool IsPredefinedRoot(HKEY root);

class CNtRegistry {
public:
    CNtRegistry();
    virtual ~CNtRegistry();

    // Selects root and path as the current key. Fails (and keeps the old path)
    // when the key cannot be opened with full access; an empty path selects
    // the root itself without touching the registry.
    bool SetKey(HKEY root, const std::wstring& path, bool create);
    std::wstring GetCurrentKey();
    HKEY GetRootKey() const { return rootKey; }

    // Both append to the list; they never empty it first.
    LONG EnumSubKeys(StringList& names);
    LONG EnumValueNames(StringList& names);
    LONG GetSubKeyCount();
    LONG GetValueCount();
    // Returns the value's type (REG_SZ for a missing value) or -1 when the
    // key cannot be opened; size receives the data size in bytes.
    LONG GetValueInfo(const std::wstring& valueName, DWORD& size);
    bool ValueExists(const std::wstring& valueName);
    std::wstring ReadString(const std::wstring& valueName, const std::wstring& defaultValue);
    DWORD ReadDword(const std::wstring& valueName, DWORD defaultValue);
    bool WriteString(const std::wstring& valueName, const std::wstring& text);
    bool DeleteValue(const std::wstring& valueName);
    HKEY RootKeyFromName(const std::wstring& name) const { return ::RootKeyFromName(name); }

private:
    HKEY OpenCurrent(REGSAM access);
    static LPCWSTR ValueNameArg(const std::wstring& valueName);

    HKEY rootKey;
    std::wstring currentPath;
    const std::wstring rootName;
};
