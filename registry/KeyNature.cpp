#include "registry/KeyNature.h"

#include <vector>

namespace {

typedef LONG(WINAPI* QueryKeyFunction)(HANDLE, int, void*, ULONG, ULONG*);
typedef LONG(WINAPI* DeleteKeyFunction)(HANDLE);
typedef ULONG(WINAPI* StatusToErrorFunction)(LONG);

const int kKeyFlagsInformation = 5;
const ULONG kKeyFlagVolatile = 0x1;

// KEY_FLAGS_INFORMATION as Windows 8 and later fill it; older systems answer
// a single user-flags field, which says nothing of the key's nature.
struct KeyFlagsInformation {
    ULONG wow64Flags;
    ULONG keyFlags;
    ULONG controlFlags;
};

FARPROC NtFunction(const char* name) { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name); }

VolatileKeyProbe volatileProbe = nullptr;

}  // namespace

bool IsLinkKey(HKEY key) {
    DWORD type = REG_NONE;
    return RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_LINK;
}

bool IsVolatileKey(HKEY key) {
    static const QueryKeyFunction queryKey =
        reinterpret_cast<QueryKeyFunction>(reinterpret_cast<void*>(NtFunction("NtQueryKey")));
    KeyFlagsInformation flags = {};
    ULONG length = 0;
    if (queryKey && queryKey(key, kKeyFlagsInformation, &flags, sizeof flags, &length) >= 0 &&
        length == sizeof flags)
        return (flags.keyFlags & kKeyFlagVolatile) != 0;
    return volatileProbe && volatileProbe(key);
}

void SetVolatileKeyProbe(VolatileKeyProbe probe) { volatileProbe = probe; }

bool ProbeVolatileByChild(HKEY key) {
    const wchar_t kProbe[] = L"VeltraneVolatileProbe";
    HKEY child = nullptr;
    DWORD disposition = 0;
    LONG status = RegCreateKeyExW(key, kProbe, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &child,
                                  &disposition);
    if (status == ERROR_SUCCESS) {
        RegCloseKey(child);
        if (disposition == REG_CREATED_NEW_KEY) RegDeleteKeyW(key, kProbe);
    }
    return status == ERROR_CHILD_MUST_BE_VOLATILE;
}

bool OpenKeyNoFollow(HKEY parent, const wchar_t* path, REGSAM access, HKEY& key, LinkRule links) {
    LONG status = ERROR_SUCCESS;
    if (links == kRefuseLink) return OpenKeyNoFollow(parent, path, access, key, status);
    key = nullptr;
    if (RegOpenKeyExW(parent, path, REG_OPTION_OPEN_LINK, access | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        key = nullptr;
        return false;
    }
    return true;
}

bool OpenKeyNoFollow(HKEY parent, const wchar_t* path, REGSAM access, HKEY& key, LONG& status) {
    key = nullptr;
    status = RegOpenKeyExW(parent, path, REG_OPTION_OPEN_LINK, access | KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS) {
        key = nullptr;
        return false;
    }
    if (IsLinkKey(key)) {
        RegCloseKey(key);
        key = nullptr;
        status = ERROR_FILE_NOT_FOUND;
        return false;
    }
    return true;
}

LONG DeleteOpenKey(HKEY key) {
    // NtDeleteKey acts on the handle: a link opened as itself is deleted, not its target.
    static const DeleteKeyFunction deleteKey =
        reinterpret_cast<DeleteKeyFunction>(reinterpret_cast<void*>(NtFunction("NtDeleteKey")));
    static const StatusToErrorFunction toError =
        reinterpret_cast<StatusToErrorFunction>(reinterpret_cast<void*>(NtFunction("RtlNtStatusToDosError")));
    if (!deleteKey || !toError) return ERROR_CALL_NOT_IMPLEMENTED;
    LONG status = deleteKey(key);
    return status >= 0 ? ERROR_SUCCESS : static_cast<LONG>(toError(status));
}

LONG DeleteKeyTreeNoFollow(HKEY parent, const wchar_t* path) {
    HKEY key = nullptr;
    if (!OpenKeyNoFollow(parent, path, KEY_ENUMERATE_SUB_KEYS | DELETE, key, kAcceptLink)) {
        // Gone already, or refused to this access: a key that cannot be opened is not ours to delete.
        HKEY probe = nullptr;
        LONG status = RegOpenKeyExW(parent, path, REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, &probe);
        if (status == ERROR_SUCCESS) {
            RegCloseKey(probe);
            return ERROR_ACCESS_DENIED;
        }
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    if (IsVolatileKey(key)) {
        RegCloseKey(key);
        return ERROR_ACCESS_DENIED;
    }
    if (!IsLinkKey(key)) {
        // Subkeys first; one that stays (volatile, refused) is stepped over so the walk cannot spin on it.
        DWORD count = 0, longest = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
        std::vector<wchar_t> name(longest + 1);
        for (DWORD index = 0;;) {
            DWORD length = static_cast<DWORD>(name.size());
            LONG status = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_MORE_DATA && name.size() < 32768) {
                name.resize(32768);
                continue;
            }
            if (status != ERROR_SUCCESS) break;
            if (DeleteKeyTreeNoFollow(key, name.data()) != ERROR_SUCCESS) ++index;
        }
    }
    LONG status = DeleteOpenKey(key);
    RegCloseKey(key);
    return status;
}
