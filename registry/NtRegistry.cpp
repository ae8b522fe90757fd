#include "registry/NtRegistry.h"

#include <algorithm>

#include "registry/KeyNature.h"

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

const DWORD kValueNameCapacity = 256;    // enough for most keys' names
const DWORD kLongestValueName = 32768;  // beyond the registry's limit of 16,383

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

CNtRegistry::CNtRegistry()
    : rootKey(HKEY_CURRENT_USER), currentPath(L"HKEY_CURRENT_USER"), rootName(L"HKEY_CURRENT_USER") {}

CNtRegistry::~CNtRegistry() {
    CloseSelectedKey();
    currentPath.clear();
    rootKey = HKEY_CURRENT_USER;
}

void CNtRegistry::CloseSelectedKey() {
    if (selectedKey) RegCloseKey(selectedKey);
    selectedKey = nullptr;
}

LPCWSTR CNtRegistry::ValueNameArg(const std::wstring& valueName) {
    return valueName.empty() ? nullptr : valueName.c_str();
}

HKEY CNtRegistry::OpenCurrent(REGSAM access) {
    HKEY key = nullptr;
    return OpenKeyNoFollow(rootKey, currentPath.c_str(), access, key) ? key : nullptr;
}

template <class Operation>
bool CNtRegistry::OnCurrentKey(REGSAM access, Operation operation) {
    // The kept handle serves only the access it was opened with: a change
    // opens the key afresh, and is refused where Windows protects the key.
    if (selectedKey && (access & ~selectedAccess) == 0) {
        if (operation(selectedKey) != ERROR_KEY_DELETED) return true;
        // Deleted since SetKey (and perhaps made again): from now on every call
        // opens the path afresh, as if no handle had been kept.
        CloseSelectedKey();
    }
    HKEY key = OpenCurrent(access);
    if (!key) return false;
    operation(key);
    RegCloseKey(key);
    return true;
}

bool CNtRegistry::SetKey(HKEY root, const std::wstring& path, bool create) {
    if (!IsPredefinedRoot(root)) return false;
    // The kept handle belongs to the old root and path; a failed call leaves
    // the new root with the old path, which later calls open afresh.
    CloseSelectedKey();
    rootKey = root;
    if (path.empty()) {
        currentPath.clear();
        return true;
    }
    HKEY key = nullptr;
    LONG status = ERROR_SUCCESS;
    // Selected to be read, a key is opened for reading only: a key the
    // program may read but not change is still seen.
    const REGSAM access = create ? KEY_ALL_ACCESS : KEY_READ;
    if (create)
        status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                                 nullptr);
    else
        status = OpenKeyNoFollow(root, path.c_str(), access, key, status) ? ERROR_SUCCESS : status;
    lastSelectStatus = status;
    if (status != ERROR_SUCCESS) return false;
    selectedKey = key;
    selectedAccess = access;
    currentPath = path;
    return true;
}

std::wstring CNtRegistry::GetCurrentKey() {
    if (currentPath.empty()) currentPath = rootName;
    return currentPath;
}

LONG CNtRegistry::EnumSubKeys(StringList& names) {
    return ForEachSubKey([&](const wchar_t* name, DWORD length) { names.emplace_back(name, length); });
}

LONG CNtRegistry::ForEachSubKey(const std::function<void(const wchar_t*, DWORD)>& each) {
    LONG result = 1;
    bool opened = OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        DWORD count = 0, longest = 0;
        LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA && status != ERROR_INSUFFICIENT_BUFFER) {
            result = status;
            return status;
        }
        result = 1;
        std::wstring buffer;
        try {
            buffer.assign(longest + 1, L'\0');
        } catch (...) {
            result = ERROR_NOT_ENOUGH_MEMORY;
            return ERROR_SUCCESS;
        }
        for (DWORD index = 0; index < count;) {
            DWORD length = longest + 1;
            status = RegEnumKeyExW(key, index, &buffer[0], &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_SUCCESS) {
                each(buffer.c_str(), length);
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
        return ERROR_SUCCESS;
    });
    return opened ? result : -1;
}

LONG CNtRegistry::EnumValueNames(StringList& names) {
    bool opened = OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        // Sized by the key's longest name (value names reach 16,383
        // characters), and grown when one is added meanwhile.
        DWORD longest = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                         nullptr, nullptr);
        std::wstring name(std::max<DWORD>(longest, kValueNameCapacity) + 1, L'\0');
        for (DWORD index = 0;;) {
            DWORD length = static_cast<DWORD>(name.size());
            LONG status = RegEnumValueW(key, index, &name[0], &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_MORE_DATA && name.size() < kLongestValueName) {
                name.assign(kLongestValueName, L'\0');
                continue;
            }
            if (status != ERROR_SUCCESS) return index == 0 ? status : ERROR_SUCCESS;
            names.emplace_back(name.c_str(), length);
            ++index;
        }
    });
    return opened ? 1 : -1;
}

LONG CNtRegistry::GetSubKeyCount() {
    LONG result = -1;
    OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        DWORD count = 0;
        LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
        result = status == ERROR_SUCCESS ? static_cast<LONG>(count) : -1;
        return status;
    });
    return result;
}

LONG CNtRegistry::GetValueCount() {
    LONG result = -1;
    OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        DWORD count = 0;
        LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                                       nullptr, nullptr, nullptr);
        result = status == ERROR_SUCCESS ? static_cast<LONG>(count) : -1;
        return status;
    });
    return result;
}

LONG CNtRegistry::GetValueInfo(const std::wstring& valueName, DWORD& size) {
    size = 0;
    DWORD type = REG_SZ;
    DWORD querySize = 1;
    bool opened = OnCurrentKey(KEY_QUERY_VALUE, [&](HKEY key) -> LONG {
        type = REG_SZ;
        querySize = 1;
        // Only a deleted key counts: a missing value reports REG_SZ.
        return RegQueryValueExW(key, ValueNameArg(valueName), nullptr, &type, nullptr, &querySize);
    });
    if (!opened) return -1;
    size = querySize;
    return static_cast<LONG>(type);
}

bool CNtRegistry::ValueExists(const std::wstring& valueName) {
    LONG status = ERROR_FILE_NOT_FOUND;
    OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        status = RegQueryValueExW(key, ValueNameArg(valueName), nullptr, nullptr, nullptr, nullptr);
        return status;
    });
    return status == ERROR_SUCCESS;
}

std::optional<std::wstring> CNtRegistry::ReadText(const std::wstring& valueName) {
    GetCurrentKey();
    DWORD size = 0;
    LONG type = GetValueInfo(valueName, size);
    if (!valueName.empty() && type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    LONG status = ERROR_FILE_NOT_FOUND;
    std::vector<wchar_t> data;
    OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        // Room for a terminating NUL even when the stored data has none.
        data.assign(size / sizeof(wchar_t) + 2, L'\0');
        DWORD readSize = size;
        status = RegQueryValueExW(key, ValueNameArg(valueName), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                                  &readSize);
        return status;
    });
    if (status != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(data.data());
}

std::wstring CNtRegistry::ReadString(const std::wstring& valueName, const std::wstring& defaultValue) {
    std::optional<std::wstring> text = ReadText(valueName);
    return text ? *text : defaultValue;
}

DWORD CNtRegistry::ReadDword(const std::wstring& valueName, DWORD defaultValue) {
    GetCurrentKey();
    DWORD number = 0;
    LONG status = ERROR_FILE_NOT_FOUND;
    OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        number = 0;
        DWORD size = sizeof(number);
        status =
            RegQueryValueExW(key, ValueNameArg(valueName), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size);
        return status;
    });
    return status == ERROR_SUCCESS ? number : defaultValue;
}

bool CNtRegistry::WriteString(const std::wstring& valueName, const std::wstring& text) {
    LONG status = ERROR_FILE_NOT_FOUND;
    OnCurrentKey(KEY_WRITE, [&](HKEY key) -> LONG {
        status = RegSetValueExW(key, ValueNameArg(valueName), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        return status;
    });
    return status == ERROR_SUCCESS;
}

bool CNtRegistry::DeleteValue(const std::wstring& valueName) {
    LONG status = ERROR_FILE_NOT_FOUND;
    OnCurrentKey(KEY_SET_VALUE, [&](HKEY key) -> LONG {
        status = RegDeleteValueW(key, ValueNameArg(valueName));
        return status;
    });
    return status == ERROR_SUCCESS;
}
