// Full key paths ("HKEY_...\path") to open, created or deleted keys.
#include <cwctype>

#include "registry/NtRegistry.h"

namespace {

struct NamedRoot {
    const wchar_t* name;
    HKEY handle;
};

const NamedRoot kPathRoots[] = {
    {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {L"HKEY_USERS", HKEY_USERS},
    {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// Subkeys first; a subkey that cannot be removed is stepped over so the walk
// cannot spin on it.
LONG DeleteKeyTree(HKEY parent, const wchar_t* path) {
    HKEY key;
    if (RegOpenKeyExW(parent, path, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return RegDeleteKeyW(parent, path);
    DWORD count = 0, longest = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    std::vector<wchar_t> name(longest + 1);
    for (DWORD index = 0; index < count;) {
        DWORD length = static_cast<DWORD>(name.size());
        LONG status = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA && name.size() < 32768) {
            name.resize(32768);
            continue;
        }
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || DeleteKeyTree(key, name.data()) != ERROR_SUCCESS) ++index;
    }
    RegCloseKey(key);
    return RegDeleteKeyW(parent, path);
}

}  // namespace

LONG CNtRegistry::OpenKeyByPath(HKEY& key, std::wstring& path, KeyAction action) {
    key = nullptr;
    size_t separator = path.find(L'\\');
    size_t rootEnd = separator == std::wstring::npos ? path.size() : separator;
    for (size_t i = 0; i < rootEnd; ++i) path[i] = static_cast<wchar_t>(std::towupper(path[i]));
    HKEY root = nullptr;
    for (const NamedRoot& r : kPathRoots)
        if (path.compare(0, rootEnd, r.name) == 0 && wcslen(r.name) == rootEnd) root = r.handle;
    if (!root) return 1010;
    const wchar_t* below = separator == std::wstring::npos ? L"" : path.c_str() + separator + 1;
    switch (action) {
        case kOpenKey:
            return RegOpenKeyExW(root, below, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &key) == ERROR_SUCCESS
                       ? 0
                       : 1011;
        case kCreateKey:
            // These two roots hold only their fixed keys: values for the root itself are skipped.
            if (!*below && (root == HKEY_LOCAL_MACHINE || root == HKEY_USERS)) return 0;
            return RegCreateKeyW(root, below, &key) == ERROR_SUCCESS ? 0 : 1011;
        case kDeleteKey:
            if (*below) DeleteKeyTree(root, below);
            return 0;
    }
    return 1011;
}
