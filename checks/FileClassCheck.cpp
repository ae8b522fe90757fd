#include "checks/FileClassCheck.h"

#include <vector>

#include "checks/FileClassHandlers.h"
#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"

namespace {

enum class SubKeyRole { kDescend, kShell, kShellNew, kOpenWithList, kOpenWithProgids, kValueKey };

struct NamedRole {
    const wchar_t* name;
    SubKeyRole role;
    ClassValueKey valueKey;
};

const NamedRole kRoles[] = {
    {L"shell", SubKeyRole::kShell, ClassValueKey::kCurVer},
    {L"ShellNew", SubKeyRole::kShellNew, ClassValueKey::kCurVer},
    {L"OpenWithList", SubKeyRole::kOpenWithList, ClassValueKey::kCurVer},
    {L"OpenWithProgids", SubKeyRole::kOpenWithProgids, ClassValueKey::kCurVer},
    {L"PersistentHandler", SubKeyRole::kValueKey, ClassValueKey::kPersistentHandler},
    {L"DefaultIcon", SubKeyRole::kValueKey, ClassValueKey::kDefaultIcon},
    {L"CLSID", SubKeyRole::kValueKey, ClassValueKey::kClsid},
    {L"CurVer", SubKeyRole::kValueKey, ClassValueKey::kCurVer},
};

const NamedRole* RoleOf(const std::wstring& name) {
    for (const NamedRole& role : kRoles) {
        if (CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), role.name, -1, TRUE) == CSTR_EQUAL)
            return &role;
    }
    return nullptr;
}

// One key of the walk: where its path ends in the shared path text, its
// subkeys and the next one to take.
struct Level {
    size_t pathLength;
    StringList names;
    size_t next;
};

// Opens the key as itself and lists its subkeys; false when there is nothing
// to walk. A link opened as itself has no subkeys, so a key that has some is
// walked without asking whether it is one, and a key without any is not
// walked either way: the question is never needed.
bool EnterKey(const std::wstring& path, std::vector<Level>& levels) {
    HKEY key = nullptr;
    const LONG status =
        RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS) {
        // A key that exists but may not be read: what lies below it was not checked.
        if (status == ERROR_ACCESS_DENIED) RecordSkippedKey(L"HKEY_CLASSES_ROOT\\" + path);
        return false;
    }
    DWORD count = 0, longest = 0;
    const LONG info = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    StringList names;
    if ((info == ERROR_SUCCESS || info == ERROR_MORE_DATA || info == ERROR_INSUFFICIENT_BUFFER) && count > 0) {
        std::vector<wchar_t> buffer(longest + 1);
        for (DWORD index = 0; index < count;) {
            DWORD length = static_cast<DWORD>(buffer.size());
            const LONG result = RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_SUCCESS) {
                names.emplace_back(buffer.data(), length);
                ++index;
            } else if (result == ERROR_MORE_DATA && buffer.size() <= kLongestKeyName) {
                buffer.resize(buffer.size() + 1);  // a longer name added meanwhile
            } else {
                break;  // no more items, or a key that answers every index with an error
            }
        }
    }
    RegCloseKey(key);
    if (names.empty()) return false;
    levels.push_back(Level{path.size(), std::move(names), 0});
    return true;
}

void RunHandler(const NamedRole& role, const std::wstring& subKey, size_t classKeyLength, ClassVariant variant) {
    switch (role.role) {
        case SubKeyRole::kShell:
            CheckShellVerbs(subKey, variant);
            break;
        case SubKeyRole::kShellNew:
            CheckShellNew(subKey, subKey.substr(0, classKeyLength), variant);
            break;
        case SubKeyRole::kOpenWithList:
            CheckOpenWithList(subKey, variant);
            break;
        case SubKeyRole::kOpenWithProgids:
            CheckOpenWithProgids(subKey, variant);
            break;
        case SubKeyRole::kValueKey:
            CheckClassValueKey(role.valueKey, subKey, variant);
            break;
        case SubKeyRole::kDescend:
            break;
    }
}

}  // namespace

void CheckFileClass(const std::wstring& key, ClassVariant variant) {
    // Depth-first in registry order, exactly as a recursion would go, but with
    // the pending levels on the heap: class trees can be arbitrarily deep.
    std::vector<Level> levels;
    std::wstring path = key;
    if (!EnterKey(path, levels)) return;
    const std::wstring rootPrefix = L"HKEY_CLASSES_ROOT\\";
    while (!levels.empty()) {
        Level& level = levels.back();
        path.resize(level.pathLength);
        if (level.next == level.names.size()) {
            levels.pop_back();
            if (!levels.empty()) YieldScanThread();  // the parent's subkey is done
            continue;
        }
        const size_t keyLength = level.pathLength;
        const std::wstring& name = level.names[level.next++];
        const NamedRole* role = RoleOf(name);
        path += L'\\';
        path += name;
        ShowCurrentItem(rootPrefix + path);
        if (role) {
            RunHandler(*role, path, keyLength, variant);
        } else if (EnterKey(path, levels)) {
            continue;
        }
        YieldScanThread();
    }
}
