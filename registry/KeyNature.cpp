/*
 * Tells link keys and volatile keys from plain ones, and opens, creates and deletes registry keys
 * without being led through a user's link into another tree. Names are opened with
 * REG_OPTION_OPEN_LINK, and the handle is tested before anything is done below it. What the Win32
 * calls do not offer comes from ntdll functions looked up at run time, with a fallback answer
 * where one is absent. The state callers can change is volatileProbe, which IsVolatileKey consults
 * when the system's flags give no answer.
 */
#include "registry/KeyNature.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <vector>

#include "base/OwnedHandle.h"

namespace {

// The ntdll functions return a native status, negative on failure, not a Win32 code. That is why
// their results are tested with >= 0 or < 0, and why DeleteOpenKey translates them before
// returning.
typedef LONG(WINAPI* QueryKeyFunction)(HANDLE, int, void*, ULONG, ULONG*);
typedef LONG(WINAPI* DeleteKeyFunction)(HANDLE);
typedef ULONG(WINAPI* StatusToErrorFunction)(LONG);

const int kKeyNameInformation = 3;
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

// Null until SetVolatileKeyProbe is called. It is a plain pointer without a lock, so set it before
// other threads ask about keys.
VolatileKeyProbe volatileProbe = nullptr;

// The key's full name in the system's namespace; empty when it cannot be had.
std::wstring FullKeyName(HKEY key) {
    static const QueryKeyFunction queryKey =
        reinterpret_cast<QueryKeyFunction>(reinterpret_cast<void*>(NtFunction("NtQueryKey")));
    if (!queryKey) return std::wstring();
    // ULONG elements keep the leading byte count aligned, so it can be read as buffer[0] and the
    // name starts at element 1.
    std::vector<ULONG> buffer(1024);
    for (int attempt = 0; attempt < 3; ++attempt) {
        ULONG length = 0;
        ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONG));
        LONG status = queryKey(key, kKeyNameInformation, buffer.data(), size, &length);
        if (status >= 0) {
            ULONG bytes = buffer[0];
            // The name has no terminator and is cut by its byte count, so a count larger than the
            // room behind it is refused.
            if (bytes > size - sizeof(ULONG)) return std::wstring();
            return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + 1), bytes / sizeof(wchar_t));
        }
        // A failure although the buffer was large enough is not about size, so trying again would
        // not help. Otherwise the buffer grows past the length asked for: 5001 bytes give 1252
        // elements, or 5008 bytes.
        if (length <= size) return std::wstring();
        buffer.resize(length / sizeof(ULONG) + 2);
    }
    return std::wstring();
}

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
    // Only an answer of the full structure's size is believed; a shorter one leaves keyFlags at
    // zero, which would read as "lasting". Any other outcome falls through to the probe.
    if (queryKey && queryKey(key, kKeyFlagsInformation, &flags, sizeof flags, &length) >= 0 &&
        length == sizeof flags)
        return (flags.keyFlags & kKeyFlagVolatile) != 0;
    return volatileProbe && volatileProbe(key);
}

void SetVolatileKeyProbe(VolatileKeyProbe probe) { volatileProbe = probe; }

bool ProbeVolatileByChild(HKEY key) {
    const wchar_t kProbe[] = L"VeltraneVolatileProbe";
    OwnedKey child;
    DWORD disposition = 0;
    LONG status = RegCreateKeyExW(key, kProbe, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, child.Receive(),
                                  &disposition);
    if (status == ERROR_SUCCESS) {
        child.Reset();
        // A key of that name that was there before is left in place; only one made by this call is
        // removed. A failure other than ERROR_CHILD_MUST_BE_VOLATILE, such as denied access, also
        // gives false.
        if (disposition == REG_CREATED_NEW_KEY) RegDeleteKeyW(key, kProbe);
    }
    return status == ERROR_CHILD_MUST_BE_VOLATILE;
}

std::wstring KeyObjectName(HKEY key) {
    static const QueryKeyFunction queryKey =
        reinterpret_cast<QueryKeyFunction>(reinterpret_cast<void*>(NtFunction("NtQueryKey")));
    const int kKeyNameInformation = 3;  // a length in bytes, then the name
    std::vector<BYTE> buffer(1024);
    ULONG needed = 0;
    if (!queryKey) return std::wstring();
    LONG status = queryKey(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status < 0 && needed > buffer.size()) {
        buffer.resize(needed);
        status = queryKey(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    }
    if (status < 0) return std::wstring();
    ULONG bytes = 0;
    memcpy(&bytes, buffer.data(), sizeof bytes);
    // An overlong count is cut to what the buffer holds, where FullKeyName would return an empty
    // name.
    if (bytes > buffer.size() - sizeof bytes) bytes = static_cast<ULONG>(buffer.size() - sizeof bytes);
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof bytes), bytes / sizeof(wchar_t));
}

bool OpenKeyNoFollow(HKEY parent, const wchar_t* path, REGSAM access, HKEY& key, LinkRule links) {
    LONG status = ERROR_SUCCESS;
    if (links == kRefuseLink) return OpenKeyNoFollow(parent, path, access, key, status);
    key = nullptr;
    // KEY_QUERY_VALUE is added to the caller's access because IsLinkKey has to read a value
    // through this handle. The caller owns the key it receives.
    if (RegOpenKeyExW(parent, path, REG_OPTION_OPEN_LINK, access | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        key = nullptr;
        return false;
    }
    return true;
}

bool OpenKeyNoFollow(HKEY parent, const wchar_t* path, REGSAM access, HKEY& key, LONG& status) {
    key = nullptr;
    OwnedKey opened;
    status = RegOpenKeyExW(parent, path, REG_OPTION_OPEN_LINK, access | KEY_QUERY_VALUE, opened.Receive());
    if (status != ERROR_SUCCESS) {
        opened.Release();  // whatever a failed open left there is no handle
        return false;
    }
    // opened keeps the handle until this test is passed, so a refused link never reaches the
    // caller and key stays null.
    if (IsLinkKey(opened.Get())) {
        status = ERROR_FILE_NOT_FOUND;
        return false;
    }
    key = opened.Release();
    return true;
}

bool IsLinkKeyAt(HKEY parent, const wchar_t* name, HKEY opened) {
    if (!IsLinkKey(opened)) return false;
    OwnedKey followed;
    // A link whose target is missing (or that leads to itself) cannot be followed.
    if (RegOpenKeyExW(parent, name, 0, KEY_QUERY_VALUE, followed.Receive()) != ERROR_SUCCESS) return true;
    // A plain key reached both ways has one name, while a link's own name differs from its
    // target's. Case is ignored, as the registry does, and a name that cannot be had counts as a
    // link, the cautious answer.
    std::wstring itself = FullKeyName(opened), reached = FullKeyName(followed.Get());
    return itself.empty() || reached.empty() || _wcsicmp(itself.c_str(), reached.c_str()) != 0;
}

// An owner that cannot be read gives false, so CreateKeyNoFollow stops at such a link instead of
// going through it.
bool IsSystemLink(HKEY link) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(link, SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool system =
        owner && (IsWellKnownSid(owner, WinLocalSystemSid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
    if (owner && !system) {
        // TrustedInstaller, which owns much of a Windows installation.
        wchar_t* text = nullptr;
        if (ConvertSidToStringSidW(owner, &text)) {
            system = wcscmp(text, L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464") == 0;
            LocalFree(text);
        }
    }
    // owner points into this descriptor, so it is freed only after the last look at the owner.
    LocalFree(descriptor);
    return system;
}

// Works in two passes: the first checks all names, the second creates or opens them one by one
// below the previous handle. Keys made before the second pass stops are not removed. The caller
// owns key when the result is kKeyWalkDone; otherwise it is null.
KeyWalk CreateKeyNoFollow(HKEY root, const std::wstring& below, REGSAM access, HKEY& key, LinkRule links) {
    KeyWalk walk;
    key = nullptr;
    std::wstring path = below;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    if (path.size() > kLongestKeyPath) {
        walk.result = kKeyWalkTooLong;
        return walk;
    }
    // For "A\B" this checks 0 to 1 and 2 to 3, then ends at 4. An empty path passes as one empty
    // name, which stands for the root itself; an empty name inside a longer path is refused.
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find(L'\\', at);
        if (end == std::wstring::npos) end = path.size();
        if ((end == at && !path.empty()) || end - at > kLongestKeyName) {
            walk.result = end == at ? kKeyWalkFailed : kKeyWalkTooLong;
            walk.status = ERROR_BADKEY;
            return walk;
        }
        at = end + 1;
    }
    // The key above the next one; the root itself is never closed.
    OwnedKey parentHeld;
    HKEY parent = root;
    for (size_t at = 0;;) {
        size_t end = path.find(L'\\', at);
        if (end == std::wstring::npos) end = path.size();
        std::wstring name = path.substr(at, end - at);
        bool last = end == path.size();
        OwnedKey child;
        // REG_OPTION_OPEN_LINK: a link of that name, there before or made
        // meanwhile, is opened as itself, never followed.
        REGSAM wanted = (last ? access : KEY_CREATE_SUB_KEY) | KEY_QUERY_VALUE | READ_CONTROL;
        LONG status = RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_OPEN_LINK, wanted, nullptr,
                                      child.Receive(), nullptr);
        // An existing key may refuse KEY_CREATE_SUB_KEY and still be passed through if the next
        // one exists already. The last key gets no such retry, since the caller needs the access
        // it asked for.
        if (status == ERROR_ACCESS_DENIED && !last)
            status = RegOpenKeyExW(parent, name.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | READ_CONTROL,
                                   child.Receive());
        bool link = status == ERROR_SUCCESS && !path.empty() && IsLinkKeyAt(parent, name.c_str(), child.Get());
        if (link && !(last && links == kAcceptLink)) {
            // The registry's own links (CurrentControlSet, a user's classes)
            // are gone through; any other stops the walk.
            bool followed = false;
            if (IsSystemLink(child.Get())) {
                // Opened again without REG_OPTION_OPEN_LINK, so that child becomes the link's
                // target and the walk goes on below that.
                status = RegOpenKeyExW(parent, name.c_str(), 0, last ? access : KEY_CREATE_SUB_KEY | KEY_QUERY_VALUE,
                                       child.Receive());
                if (status != ERROR_SUCCESS && !last)
                    status = RegOpenKeyExW(parent, name.c_str(), 0, KEY_QUERY_VALUE, child.Receive());
                followed = status == ERROR_SUCCESS;
            }
            if (!followed) {
                walk.result = kKeyWalkLink;
                // For "A\B\C" with the link at B this is 3, the length of "A\B".
                walk.linkEnd = end;
                return walk;
            }
        }
        if (status != ERROR_SUCCESS) {
            walk.status = status;
            return walk;
        }
        if (last) {
            key = child.Release();
            walk.result = kKeyWalkDone;
            return walk;
        }
        // Keeps the new parent open for the next relative call, as parent is only a borrowed copy
        // of the handle.
        parentHeld = std::move(child);
        parent = parentHeld.Get();
        at = end + 1;
    }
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

// Calls itself for the subkeys, then deletes the key through the handle it tested, not by name
// again. If a subkey stays, DeleteOpenKey fails and its error is returned, though siblings may
// already be gone.
LONG DeleteKeyTreeNoFollow(HKEY parent, const wchar_t* path) {
    OwnedKey held;
    if (!OpenKeyNoFollow(parent, path, KEY_ENUMERATE_SUB_KEYS | DELETE, *held.Receive(), kAcceptLink)) {
        // Gone already, or refused to this access: a key that cannot be opened is not ours to delete.
        OwnedKey probe;
        // Asks again with less access to tell the cases apart: a key that opens now exists but
        // refused the deletion rights, and one not found counts as success.
        LONG status = RegOpenKeyExW(parent, path, REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, probe.Receive());
        if (status == ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    const HKEY key = held.Get();
    if (IsVolatileKey(key)) return ERROR_ACCESS_DENIED;
    // A link's subkeys are not listed; only the link itself goes.
    if (!IsLinkKey(key)) {
        // Subkeys first; one that stays (volatile, refused) is stepped over so the walk cannot spin on it.
        DWORD count = 0, longest = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
        // The longest length leaves out the terminator, hence the extra unit. Should the query
        // fail, the one-unit buffer grows on ERROR_MORE_DATA.
        std::vector<wchar_t> name(longest + 1);
        for (DWORD index = 0;;) {
            DWORD length = static_cast<DWORD>(name.size());
            LONG status = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_MORE_DATA && name.size() < 32768) {
                name.resize(32768);
                continue;
            }
            if (status != ERROR_SUCCESS) break;
            // A deletion moves later subkeys down, so index rises only past one that stays. With
            // A, B and C and a volatile B: A goes at 0, B is refused at 0, C goes at 1, and the
            // list ends.
            if (DeleteKeyTreeNoFollow(key, name.data()) != ERROR_SUCCESS) ++index;
        }
    }
    return DeleteOpenKey(key);
}
