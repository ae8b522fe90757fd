// Full key paths ("HKEY_...\path") to open, created or deleted keys.
#include <cwctype>

#include "registry/KeyNature.h"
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

}  // namespace

namespace {

// The root named at the start of path (upper-cased in place) and the part
// below it; nullptr for an unknown root name.
HKEY SplitRoot(std::wstring& path, const wchar_t*& below) {
    size_t separator = path.find(L'\\');
    size_t rootEnd = separator == std::wstring::npos ? path.size() : separator;
    for (size_t i = 0; i < rootEnd; ++i) path[i] = static_cast<wchar_t>(std::towupper(path[i]));
    HKEY root = nullptr;
    for (const NamedRoot& r : kPathRoots)
        if (path.compare(0, rootEnd, r.name) == 0 && wcslen(r.name) == rootEnd) root = r.handle;
    below = separator == std::wstring::npos ? L"" : path.c_str() + separator + 1;
    return root;
}

}  // namespace

KeyWalk CNtRegistry::CreateKeyByPath(HKEY& key, std::wstring& path, LinkRule links) {
    key = nullptr;
    const wchar_t* below = L"";
    HKEY root = SplitRoot(path, below);
    KeyWalk walk;
    // No key at all for an unknown root, nor for the two roots that hold only
    // their fixed keys (values for the root itself are skipped).
    if (!root || (!*below && (root == HKEY_LOCAL_MACHINE || root == HKEY_USERS))) {
        walk.status = ERROR_BADKEY;
        return walk;
    }
    walk = CreateKeyNoFollow(root, below, MAXIMUM_ALLOWED, key, links);
    // The offset of the link's end counts from the start of the full path.
    if (walk.result == kKeyWalkLink) walk.linkEnd += below - path.c_str();
    return walk;
}

LONG CNtRegistry::OpenKeyByPath(HKEY& key, std::wstring& path, KeyAction action) {
    key = nullptr;
    const wchar_t* below = L"";
    HKEY root = SplitRoot(path, below);
    if (!root) return 1010;
    switch (action) {
        case kOpenKey:
            // A link is opened as itself: its target is another key, with a name of its own.
            return OpenKeyNoFollow(root, below, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, key, kAcceptLink) ? 0 : 1011;
        case kCreateKey: {
            // These two roots hold only their fixed keys: values for the root itself are skipped.
            if (!*below && (root == HKEY_LOCAL_MACHINE || root == HKEY_USERS)) return 0;
            // Never through a link: every name on the way is opened as itself.
            KeyWalk walk = CreateKeyNoFollow(root, below, MAXIMUM_ALLOWED, key);
            if (walk.result == kKeyWalkDone) return 0;
            SetLastError(walk.result == kKeyWalkLink      ? static_cast<DWORD>(ERROR_CANTOPEN)
                         : walk.result == kKeyWalkTooLong ? static_cast<DWORD>(ERROR_BADKEY)
                                                          : static_cast<DWORD>(walk.status));  // tells the caller why
            return 1011;
        }
        case kCreateLink: {
            std::wstring rest = below;
            size_t last = rest.rfind(L'\\');
            if (rest.empty() || last + 1 == rest.size()) return 1011;
            OwnedKey parent(root);  // a root is never closed
            if (last != std::wstring::npos &&
                CreateKeyNoFollow(root, rest.substr(0, last), KEY_CREATE_SUB_KEY, *parent.Receive()).result !=
                    kKeyWalkDone)
                return 1011;
            std::wstring name = last == std::wstring::npos ? rest : rest.substr(last + 1);
            LONG status = RegCreateKeyExW(parent.Get(), name.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                                          KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &key, nullptr);
            return status == ERROR_SUCCESS ? 0 : 1011;
        }
        case kDeleteKey:
            // A link in the tree is deleted as a link; its target stays.
            if (*below) DeleteKeyTreeNoFollow(root, below);
            return 0;
    }
    return 1011;
}
