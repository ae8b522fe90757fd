// Full key paths ("HKEY_...\path") to open, created or deleted keys.
#include <cwctype>

#include "registry/NtRegistry.h"

#include "registry/KeyNature.h"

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
            // A link is opened as itself: its target is another key, with a name of its own.
            return OpenKeyNoFollow(root, below, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, key, kAcceptLink) ? 0 : 1011;
        case kCreateKey:
            // These two roots hold only their fixed keys: values for the root itself are skipped.
            if (!*below && (root == HKEY_LOCAL_MACHINE || root == HKEY_USERS)) return 0;
            if (LONG status = RegCreateKeyW(root, below, &key)) {
                SetLastError(static_cast<DWORD>(status));  // tells the caller why
                return 1011;
            }
            return 0;
        case kCreateLink:
            if (!*below) return 1011;
            return RegCreateKeyExW(root, below, 0, nullptr, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                                   nullptr, &key, nullptr) == ERROR_SUCCESS
                       ? 0
                       : 1011;
        case kDeleteKey:
            // A link in the tree is deleted as a link; its target stays.
            if (*below) DeleteKeyTreeNoFollow(root, below);
            return 0;
    }
    return 1011;
}
