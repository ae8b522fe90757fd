/*
 * Answers questions about one selected registry key and changes its values. SetKey stores the
 * root, path and a read handle, and the operations pass a lambda to OnCurrentKey, which picks the
 * handle to run it on. The lambda leaves its result in captured locals, because OnCurrentKey
 * itself reports only whether a key was opened. A lambda may run twice when the kept handle turns
 * out to belong to a deleted key, so its outputs must be right after a second run too.
 */
#include "registry/NtRegistry.h"

#include "registry/KeyEnumerator.h"
#include "registry/KeyNature.h"

namespace {

struct RootEntry {
    HKEY handle;
    const wchar_t* name;
};

// Handles are compared by value, so a handle obtained by opening one of these roots does not
// match, and neither does HKEY_CURRENT_CONFIG.
const RootEntry kRoots[] = {
    {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, L"HKEY_USERS"},
};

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

CNtRegistry::~CNtRegistry() {}

// The registry functions take a null name as the key's default value, which callers here ask for
// with an empty string.
LPCWSTR CNtRegistry::ValueNameArg(const std::wstring& valueName) {
    return valueName.empty() ? nullptr : valueName.c_str();
}

// The result of the open is not passed on: OnCurrentKey tests the returned handle instead.
OwnedKey CNtRegistry::OpenCurrent(REGSAM access) {
    OwnedKey key;
    OpenKeyNoFollow(rootKey, currentPath.c_str(), access, *key.Receive());
    return key;
}

// The mask test asks whether any wanted right is missing from the kept handle. With KEY_READ
// (0x20019) kept, KEY_QUERY_VALUE (0x1) leaves 0 and the handle serves; KEY_WRITE (0x20006) leaves
// 0x6, so the path is opened for that call alone and the kept handle stays for later reads.
template <class Operation>
bool CNtRegistry::OnCurrentKey(REGSAM access, Operation operation) {
    // The kept handle serves only the access it was opened with: a change
    // opens the key afresh, and is refused where Windows protects the key.
    if (selectedKey && (access & ~selectedAccess) == 0) {
        // Any other error counts as an answer and is not retried; the operation has already stored
        // it for its caller.
        if (operation(selectedKey.Get()) != ERROR_KEY_DELETED) return true;
        // Deleted since SetKey (and perhaps made again): from now on every call
        // opens the path afresh, as if no handle had been kept.
        selectedKey.Reset();
    }
    const OwnedKey key = OpenCurrent(access);
    if (!key) return false;
    // The status is dropped here, so true means that the operation ran, not that it succeeded.
    operation(key.Get());
    return true;
}

bool CNtRegistry::SetKey(HKEY root, const std::wstring& path, bool create) {
    if (!IsPredefinedRoot(root)) return false;
    // The kept handle belongs to the old root and path; a failed call leaves
    // the new root with the old path, which later calls open afresh.
    selectedKey.Reset();
    rootKey = root;
    if (path.empty()) {
        // No handle is kept for the root itself, so later operations open it for each call.
        // lastSelectStatus keeps its earlier value.
        currentPath.clear();
        return true;
    }
    OwnedKey key;
    LONG status = ERROR_SUCCESS;
    // The kept handle only reads, made or not: a key the program may read
    // but not change is still seen, and a write opens the key again with
    // the access it needs.
    if (create)
        status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                                 key.Receive(), nullptr);
    else
        status = OpenKeyNoFollow(root, path.c_str(), KEY_READ, *key.Receive(), status) ? ERROR_SUCCESS : status;
    lastSelectStatus = status;
    if (status != ERROR_SUCCESS) return false;
    // Handle, access and path change together, only after a successful open, so a kept handle
    // always matches currentPath.
    selectedKey = std::move(key);
    selectedAccess = KEY_READ;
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

// Gives 1 when the walk was made, -1 when the key could not be opened, and otherwise the error of
// the figures query.
LONG CNtRegistry::ForEachSubKey(const std::function<void(const wchar_t*, DWORD)>& each) {
    LONG result = 1;
    bool opened = OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        KeyFigures figures;
        LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &figures.subKeys, &figures.longestSubKey,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA && status != ERROR_INSUFFICIENT_BUFFER) {
            result = status;
            return status;
        }
        // Clears the error that a first run on a deleted key may have left in result.
        result = 1;
        // A key that answers an index with an error keeps what was read.
        EnumBuffers buffers;
        KeyEnumerator subKeys(key, KeyEnumerator::kSubKeys, buffers, figures);
        while (subKeys.Next()) each(subKeys.Name(), subKeys.NameLength());
        // Success even if the walk stopped early: reporting a deleted key here would run the
        // lambda again and hand over names a second time.
        return ERROR_SUCCESS;
    });
    return opened ? result : -1;
}

LONG CNtRegistry::EnumValueNames(StringList& names) {
    bool opened = OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        EnumBuffers buffers;
        KeyEnumerator values(key, KeyEnumerator::kValueNames, buffers);
        while (values.Next()) names.emplace_back(values.Name(), values.NameLength());
        // The status counts only while the index is still 0. Once a name has been appended, a
        // retry would put it in the list twice.
        return values.Index() == 0 ? values.Status() : ERROR_SUCCESS;
    });
    return opened ? 1 : -1;
}

bool CNtRegistry::ForEachValue(const std::function<bool(const ValueView&)>& each) {
    bool opened = OnCurrentKey(KEY_QUERY_VALUE, [&](HKEY key) -> LONG {
        // The buffers belong to the object, so the callback must not start another ForEachValue or
        // an export on the same object while it still uses its view.
        KeyEnumerator values(key, KeyEnumerator::kValues, valueBuffers);
        while (values.Next())
            if (!each(values.Value())) break;
        return values.Index() == 0 ? values.Status() : ERROR_SUCCESS;
    });
    return opened;
}

LONG CNtRegistry::GetSubKeyCount() {
    LONG result = -1;
    OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        DWORD count = 0;
        LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
        // A failed query and a key that cannot be opened both give -1, which keeps them apart from
        // an empty key's 0.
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
    // With no data buffer the query only reports type and size. Both are set again inside the
    // lambda so that a second run starts from the same defaults.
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
    // A key that cannot be opened gives type -1 and ends here for a named value. A missing value
    // passes as REG_SZ and fails at the read below.
    if (!valueName.empty() && type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    LONG status = ERROR_FILE_NOT_FOUND;
    std::vector<wchar_t> data;
    OnCurrentKey(KEY_READ, [&](HKEY key) -> LONG {
        // Room for a terminating NUL even when the stored data has none.
        data.assign(size / sizeof(wchar_t) + 2, L'\0');
        // Only the measured size is offered, so the spare units stay zero. "abc" stored without a
        // NUL has 6 bytes and gets 5 units, of which 2 remain NUL. A value that grew since it was
        // measured fails with ERROR_MORE_DATA and gives no text.
        DWORD readSize = size;
        status = RegQueryValueExW(key, ValueNameArg(valueName), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                                  &readSize);
        return status;
    });
    if (status != ERROR_SUCCESS) return std::nullopt;
    // The text ends at the first NUL, so anything stored after an embedded one is left out.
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
    // The type is not asked for, only the size matters. Data longer than 4 bytes fails and gives
    // the default; shorter data fills the low bytes, so 34 12 reads as 0x1234 because number
    // starts at 0.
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
    // The byte count includes the terminating NUL: "ab" is stored as 6 bytes.
    OnCurrentKey(KEY_WRITE, [&](HKEY key) -> LONG {
        status = RegSetValueExW(key, ValueNameArg(valueName), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        return status;
    });
    return status == ERROR_SUCCESS;
}

bool CNtRegistry::DeleteValue(const std::wstring& valueName) {
    LONG status = ERROR_FILE_NOT_FOUND;
    // KEY_SET_VALUE is not part of KEY_READ, so the key is opened for this call. A value that does
    // not exist gives false, like any other failure.
    OnCurrentKey(KEY_SET_VALUE, [&](HKEY key) -> LONG {
        status = RegDeleteValueW(key, ValueNameArg(valueName));
        return status;
    });
    return status == ERROR_SUCCESS;
}
