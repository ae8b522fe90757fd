#include "registry/NtRegistry.h"

namespace {

struct RootEntry {
    HKEY handle;
    const wchar_t* name;
};

const RootEntry kRoots[] = {
    {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, L"HKEY_USERS"},
};

const DWORD kValueNameCapacity = 2048;

}  // namespace

bool IsPredefinedRoot(HKEY root) {
    for (const RootEntry& r : kRoots)
        if (r.handle == root) return true;
    return false;
}

std::wstring RootKeyName(HKEY root) {
    for (const RootEntry& r : kRoots)
        if (r.handle == root) return r.name;
    return L"HKEY_LOCAL_MACHINE";
}

HKEY RootKeyFromName(const std::wstring& name) {
    for (const RootEntry& r : kRoots)
        if (name == r.name) return r.handle;
    return HKEY_LOCAL_MACHINE;
}

CNtRegistry::CNtRegistry() : rootKey(HKEY_CURRENT_USER), currentPath(L"HKEY_CURRENT_USER"), rootName(L"HKEY_CURRENT_USER") {}

CNtRegistry::~CNtRegistry() {
    currentPath.clear();
    rootKey = HKEY_CURRENT_USER;
}

LPCWSTR CNtRegistry::ValueNameArg(const std::wstring& valueName) {
    return valueName.empty() ? nullptr : valueName.c_str();
}

HKEY CNtRegistry::OpenCurrent(REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(rootKey, currentPath.c_str(), 0, access, &key) != ERROR_SUCCESS) return nullptr;
    return key;
}

bool CNtRegistry::SetKey(HKEY root, const std::wstring& path, bool create) {
    if (!IsPredefinedRoot(root)) return false;
    rootKey = root;
    if (path.empty()) {
        currentPath.clear();
        return true;
    }
    HKEY key = nullptr;
    LONG status;
    if (create)
        status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr);
    else
        status = RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    currentPath = path;
    return true;
}

std::wstring CNtRegistry::GetCurrentKey() {
    if (currentPath.empty()) currentPath = rootName;
    return currentPath;
}

LONG CNtRegistry::EnumSubKeys(StringList& names) {
    HKEY key = OpenCurrent(KEY_READ);
    if (!key) return -1;
    DWORD count = 0, longest = 0;
    LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA && status != ERROR_INSUFFICIENT_BUFFER) {
        RegCloseKey(key);
        return status;
    }
    std::wstring buffer;
    try {
        buffer.assign(longest + 1, L'\0');
    } catch (...) {
        RegCloseKey(key);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    for (DWORD index = 0; index < count;) {
        DWORD length = longest + 1;
        status = RegEnumKeyExW(key, index, &buffer[0], &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_SUCCESS) {
            names.emplace_back(buffer.c_str(), length);
            ++index;
        } else if (status == ERROR_MORE_DATA) {
            // A name longer than the key information said (added meanwhile): grow and ask again.
            ++longest;
            try {
                buffer.assign(longest + 1, L'\0');
            } catch (...) {
                break;
            }
        } else {
            // No more items, or a key that answers every index with an error: keep what we have.
            break;
        }
    }
    RegCloseKey(key);
    return 1;
}

LONG CNtRegistry::EnumValueNames(StringList& names) {
    HKEY key = OpenCurrent(KEY_READ);
    if (!key) return -1;
    wchar_t name[kValueNameCapacity];
    for (DWORD index = 0;; ++index) {
        DWORD length = kValueNameCapacity;
        if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return 1;
}

LONG CNtRegistry::GetSubKeyCount() {
    HKEY key = OpenCurrent(KEY_READ);
    if (!key) return -1;
    DWORD count = 0;
    LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? static_cast<LONG>(count) : -1;
}

LONG CNtRegistry::GetValueCount() {
    HKEY key = OpenCurrent(KEY_READ);
    if (!key) return -1;
    DWORD count = 0;
    LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                                   nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? static_cast<LONG>(count) : -1;
}

LONG CNtRegistry::GetValueInfo(const std::wstring& valueName, DWORD& size) {
    size = 0;
    HKEY key = OpenCurrent(KEY_QUERY_VALUE);
    if (!key) return -1;
    DWORD type = REG_SZ;
    DWORD querySize = 1;
    // The status is deliberately not examined: a missing value reports REG_SZ.
    RegQueryValueExW(key, ValueNameArg(valueName), nullptr, &type, nullptr, &querySize);
    RegCloseKey(key);
    size = querySize;
    return static_cast<LONG>(type);
}

bool CNtRegistry::ValueExists(const std::wstring& valueName) {
    HKEY key = OpenCurrent(KEY_READ);
    if (!key) return false;
    LONG status = RegQueryValueExW(key, ValueNameArg(valueName), nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::wstring CNtRegistry::ReadString(const std::wstring& valueName, const std::wstring& defaultValue) {
    GetCurrentKey();
    DWORD size = 0;
    LONG type = GetValueInfo(valueName, size);
    if (!valueName.empty() && type != REG_SZ && type != REG_EXPAND_SZ) return defaultValue;
    HKEY key = OpenCurrent(KEY_READ);
    if (!key) return defaultValue;
    // Room for a terminating NUL even when the stored data has none.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    DWORD readSize = size;
    LONG status = RegQueryValueExW(key, ValueNameArg(valueName), nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(data.data()), &readSize);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return defaultValue;
    return std::wstring(data.data());
}

DWORD CNtRegistry::ReadDword(const std::wstring& valueName, DWORD defaultValue) {
    GetCurrentKey();
    HKEY key = OpenCurrent(KEY_READ);
    if (!key) return defaultValue;
    DWORD number = 0;
    DWORD size = sizeof(number);
    LONG status = RegQueryValueExW(key, ValueNameArg(valueName), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? number : defaultValue;
}

bool CNtRegistry::WriteString(const std::wstring& valueName, const std::wstring& text) {
    HKEY key = OpenCurrent(KEY_WRITE);
    if (!key) return false;
    LONG status = RegSetValueExW(key, ValueNameArg(valueName), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool CNtRegistry::DeleteValue(const std::wstring& valueName) {
    HKEY key = OpenCurrent(KEY_SET_VALUE);
    if (!key) return false;
    LONG status = RegDeleteValueW(key, ValueNameArg(valueName));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}
