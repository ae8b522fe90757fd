/*
 * Builds registry paths for the native and the 32-bit view and tells when both lead to the same
 * key. MachineViews decides which views there are, the members of RegistryView put the Wow6432Node
 * component into a path, and WithoutWow64Node and WithinClassesView take it out. The sharing test
 * strips that component and compares the names the registry itself gives for the two paths.
 */
#include "checks/RegistryViews.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "base/OwnedHandle.h"

namespace {

const wchar_t kWow64Node[] = L"Wow6432Node";

bool KeyOpens(HKEY root, const wchar_t* path) {
    OwnedKey key;
    const LONG status = RegOpenKeyExW(root, path, 0, KEY_READ, key.Receive());
    // A view that refuses to be read still exists; its start keys are then reported as skipped.
    return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

// The path without its first Wow6432Node component; empty when it has none.
std::wstring WithoutWow64Node(const std::wstring& path) {
    const size_t length = wcslen(kWow64Node);
    // Goes component by component, so a longer name that merely contains the node's is not cut.
    // For "Software\Wow6432Node\X" the first part has 8 characters and is passed over; the second,
    // from 9 to 20, has the required 11 and matches, which gives "Software\X".
    for (size_t start = 0; start + length <= path.size();) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        if (end - start == length &&
            CompareStringOrdinal(path.c_str() + start, static_cast<int>(length), kWow64Node, -1, TRUE) == CSTR_EQUAL) {
            std::wstring native = path.substr(0, start) + (end < path.size() ? path.substr(end + 1) : std::wstring());
            // With the node as last component, "Software\Wow6432Node" leaves "Software\", whose
            // trailing backslash has to go.
            if (!native.empty() && native.back() == L'\\') native.pop_back();
            return native;
        }
        start = end + 1;
    }
    return std::wstring();
}

}  // namespace

std::wstring RegistryKeyName(HKEY root, const std::wstring& path) {
    // NtQueryKey's KeyNameInformation (3): a length in bytes, then the name.
    typedef LONG(WINAPI * QueryKey)(HANDLE, int, void*, ULONG, ULONG*);
    static const QueryKey queryKey =
        reinterpret_cast<QueryKey>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    if (!queryKey) return std::wstring();
    OwnedKey key;
    if (RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return std::wstring();
    std::vector<BYTE> buffer(1024);
    ULONG needed = 0;
    LONG status = queryKey(key.Get(), 3, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    // A negative status is a failure. When the name did not fit, needed holds the full size, so
    // one retry with a larger buffer follows; other failures end in an empty name.
    if (status < 0 && needed > buffer.size()) {
        buffer.resize(needed);
        status = queryKey(key.Get(), 3, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    }
    if (status < 0) return std::wstring();
    ULONG bytes = 0;
    memcpy(&bytes, buffer.data(), sizeof bytes);
    // The length is capped at what the buffer holds behind the length field, so the string never
    // reads past its end.
    bytes = std::min<ULONG>(bytes, static_cast<ULONG>(buffer.size() - sizeof bytes));
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof bytes), bytes / sizeof(wchar_t));
}

bool IsSharedWithNativeView(HKEY root, const std::wstring& path) {
    const std::wstring nativePath = WithoutWow64Node(path);
    if (nativePath.empty()) return false;
    const std::wstring name = RegistryKeyName(root, path);
    // A name that could not be read never counts as a match, even when both are empty.
    return !name.empty() && _wcsicmp(name.c_str(), RegistryKeyName(root, nativePath).c_str()) == 0;
}

const RegistryView kNativeView = {PathView::kNative, L""};
const RegistryView kWow64View = {PathView::kWow64, kWow64Node};

std::wstring RegistryView::SoftwareKey(const std::wstring& path) const {
    if (!IsWow64()) return path;
    size_t slash = path.find(L'\\');
    if (slash == std::wstring::npos) return path + L'\\' + node;
    // The first part keeps its backslash and the last part starts with the same one, so the node
    // ends up between two separators.
    return path.substr(0, slash + 1) + node + path.substr(slash);
}

std::wstring RegistryView::ClassesKey(const std::wstring& path) const {
    if (!IsWow64()) return path;
    return path.empty() ? std::wstring(node) : std::wstring(node) + L'\\' + path;
}

std::vector<RegistryView> MachineViews() {
    std::vector<RegistryView> views = {kNativeView};
    if (KeyOpens(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node")) views.push_back(kWow64View);
    return views;
}

std::wstring WithinClassesView(const std::wstring& path) {
    const size_t length = wcslen(kWow64Node);
    // The backslash must follow at index 11: "Wow6432NodeX\A" and a bare "Wow6432Node" come back
    // unchanged.
    if (path.size() > length && path[length] == L'\\' &&
        CompareStringOrdinal(path.c_str(), static_cast<int>(length), kWow64Node, -1, TRUE) == CSTR_EQUAL)
        return path.substr(length + 1);
    return path;
}
