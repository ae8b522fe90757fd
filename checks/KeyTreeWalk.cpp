#include "checks/KeyTreeWalk.h"

#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"

bool KeyTreeWalk::ReadSubKeyNames(HKEY key, DWORD count, DWORD longest, std::vector<std::wstring>& names) {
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
            // No more items, or a key that answers every index with an error.
            return status == ERROR_NO_MORE_ITEMS;
        }
    }
    return true;
}

void KeyTreeWalk::CloseLevels() {
    for (Level& level : levels) RegCloseKey(level.key);
    levels.clear();
}

// The deepest level's keys are all visited: the handler hears of it, then it closes.
void KeyTreeWalk::EndLevel() {
    const Level& level = levels.back();
    path.resize(level.pathLength);
    const size_t slash = path.rfind(L'\\');
    const std::wstring name = levels.size() == 1 ? std::wstring() : path.substr(slash + 1);
    const HKEY parent = levels.size() == 1 ? nullptr : levels[levels.size() - 2].key;
    handler.OnBranchDone({level.key, path, name, level.valueCount, parent, level.listedWhole});
    RegCloseKey(level.key);
    levels.pop_back();
}

// parent null: the start key, opened by its path below the root.
KeyTreeWalk::VisitResult KeyTreeWalk::Visit(HKEY parent, const std::wstring& name) {
    HKEY key = nullptr;
    // A link is passed over: what it leads to lies outside this tree, or is
    // walked under its own name (a loop would never end).
    HKEY from = parent ? parent : root;
    const wchar_t* below = parent ? name.c_str() : path.c_str();
    if (!OpenKeyNoFollow(from, below, KEY_READ, key, kAcceptLink)) {
        // A key that exists but may not be read: what lies below it was not checked.
        HKEY probe = nullptr;
        const LONG status = RegOpenKeyExW(from, below, REG_OPTION_OPEN_LINK, KEY_READ, &probe);
        if (status == ERROR_SUCCESS) RegCloseKey(probe);
        if (status == ERROR_ACCESS_DENIED) RecordSkippedKey(rootName + L'\\' + path);
        handler.OnPassedOver(path);
        return kPassedOver;
    }
    DWORD subKeys = 0, longest = 0, values = 0, longestValueName = 0;
    LONG status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, &values,
                                   &longestValueName, nullptr, nullptr, nullptr);
    // Opened as itself, a link has no subkeys and a value named SymbolicLinkValue:
    // only a key that may hold such a name is asked.
    const DWORD kLinkValueNameLength = 17;
    const bool mayBeLink = subKeys == 0 && values > 0 && longestValueName >= kLinkValueNameLength;
    if ((status != ERROR_SUCCESS || mayBeLink) && IsLinkKey(key)) {
        RegCloseKey(key);
        handler.OnPassedOver(path);
        return kPassedOver;
    }
    if (status == ERROR_SUCCESS && subKeys > 0) {
        levels.push_back({key, {}, 0, path.size(), values, true});
        levels.back().listedWhole = ReadSubKeyNames(key, subKeys, longest, levels.back().children);
        return kDescended;
    }
    if (status != ERROR_SUCCESS) {
        // Count the values the slow way: does a first one exist at all?
        wchar_t probe[2];
        DWORD length = 2;
        LONG first = RegEnumValueW(key, 0, probe, &length, nullptr, nullptr, nullptr, nullptr);
        values = (first == ERROR_SUCCESS || first == ERROR_MORE_DATA) ? 1 : 0;
    }
    handler.OnLeaf({key, path, name, values, parent});
    RegCloseKey(key);
    return kLeafDone;
}

bool KeyTreeWalk::Run(const std::wstring& startPath) {
    CloseLevels();
    rootName = RootKeyName(root);
    path = startPath;
    // The stop is polled once per key, just before the key is opened (a stop
    // pressed while its label was being shown counts at once).
    if (ScanStopRequested()) return false;
    Visit(nullptr, std::wstring());
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.children.size()) {
            EndLevel();
            if (!levels.empty()) YieldScanThread();  // the parent's visit of this key is over
            continue;
        }
        const std::wstring name = level.children[level.next++];
        path.resize(level.pathLength);
        path += L'\\';
        path += name;
        ShowCurrentItem(rootName + L'\\' + path);
        if (ScanStopRequested()) {
            CloseLevels();
            return false;
        }
        // Visit may add a level: `level` is not used past this point.
        if (Visit(level.key, name) != kDescended) YieldScanThread();
    }
    return true;
}
