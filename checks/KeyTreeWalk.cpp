#include "checks/KeyTreeWalk.h"

#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"

void KeyTreeWalk::ReadSubKeyNames(HKEY key, DWORD count, DWORD longest, std::vector<std::wstring>& names) {
    if (nameBuffer.size() < longest + 1) nameBuffer.assign(longest + 1, L'\0');
    for (DWORD index = 0; index < count;) {
        DWORD length = static_cast<DWORD>(nameBuffer.size());
        LONG status = RegEnumKeyExW(key, index, nameBuffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_SUCCESS) {
            names.emplace_back(nameBuffer.data(), length);
            ++index;
        } else if (status == ERROR_MORE_DATA) {
            // A name that grew since the key was queried.
            nameBuffer.assign(nameBuffer.size() + 1, L'\0');
        } else {
            break;  // no more items, or a key that answers every index with an error
        }
    }
}

KeyTreeWalk::VisitResult KeyTreeWalk::Visit(const std::wstring& name) {
    if (ScanStopRequested()) return kStopped;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return kPassedOver;
    DWORD subKeys = 0, longest = 0, values = 0;
    LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS && subKeys > 0) {
        Level level = {{}, 0, path.size()};
        ReadSubKeyNames(key, subKeys, longest, level.children);
        RegCloseKey(key);
        levels.push_back(std::move(level));
        return kDescended;
    }
    if (status != ERROR_SUCCESS) {
        // Count the values the slow way: does a first one exist at all?
        wchar_t probe[2];
        DWORD length = 2;
        LONG first = RegEnumValueW(key, 0, probe, &length, nullptr, nullptr, nullptr, nullptr);
        values = (first == ERROR_SUCCESS || first == ERROR_MORE_DATA) ? 1 : 0;
    }
    RegCloseKey(key);
    handler.OnLeaf({path, name, values});
    return kLeafDone;
}

bool KeyTreeWalk::Run(const std::wstring& startPath) {
    rootName = RootKeyName(root);
    path = startPath;
    levels.clear();
    VisitResult result = Visit(std::wstring());
    if (result == kStopped) return false;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.children.size()) {
            levels.pop_back();
            if (!levels.empty()) Sleep(0);  // the parent's visit of this key is over
            continue;
        }
        if (ScanStopRequested()) return false;
        const std::wstring name = level.children[level.next++];
        path.resize(level.pathLength);
        path += L'\\';
        path += name;
        ShowCurrentItem(rootName + L'\\' + path);
        result = Visit(name);  // may add a level: `level` is not used past this point
        if (result == kStopped) return false;
        if (result != kDescended) Sleep(0);
    }
    return true;
}
