#include "repair/RepairPlan.h"

#include <windows.h>

#include <unordered_map>

#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"

namespace {

std::wstring Upper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

std::wstring ParentName(const std::wstring& name) {
    const size_t slash = name.rfind(L'\\');
    return slash == std::wstring::npos || slash == 0 ? std::wstring() : name.substr(0, slash);
}

int GroupOfList(ResultList ScanModel::*list) {
    for (const ResultListInfo& info : AllResultLists())
        if (info.list == list) return info.group;
    return 1;
}

}  // namespace

std::wstring FindingKeyName(const ScanResult& finding) {
    const size_t slash = finding.keyPath.find(L'\\');
    const std::wstring rootName = finding.keyPath.substr(0, slash);
    // Other names than a root key's (a shortcut's file path) name no key.
    if (RootKeyName(RootKeyFromName(rootName)) != rootName) return std::wstring();
    OwnedKey key;
    if (!OpenKeyNoFollow(RootKeyFromName(rootName), finding.subKey.c_str(), KEY_QUERY_VALUE, *key.Receive(),
                         kAcceptLink))
        return std::wstring();
    std::wstring name = KeyObjectName(key.Get());
    return Upper(name);
}

RepairPlan::RepairPlan(const ScanModel& model, const std::vector<ResultList ScanModel::*>& order) {
    for (ResultList ScanModel::*list : order) {
        const int group = GroupOfList(list);
        for (const ScanResult& finding : model.*list) {
            // Windows keeps the program from changing a protected finding: never planned.
            if (!finding.ticked || IsProtectedFinding(finding)) continue;
            std::wstring name = FindingKeyName(finding);
            if (name.empty()) name = Upper(finding.keyPath);  // a key that is gone is known by its path
            entries.push_back({&finding, group, name});
        }
    }
    // The key findings by name; the first of a name leads.
    std::unordered_map<std::wstring, int> keys;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].finding->kind != 1) keys.emplace(entries[i].name, static_cast<int>(i));
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        // A value lies in its key; a key lies below its parent, or is a second finding of the same key.
        std::wstring above = entry.name;
        if (entry.finding->kind != 1) {
            auto same = keys.find(above);
            if (same != keys.end() && same->second != static_cast<int>(i)) entry.parent = same->second;
            above = ParentName(above);
        }
        for (; entry.parent < 0 && !above.empty(); above = ParentName(above)) {
            auto holder = keys.find(above);
            if (holder != keys.end()) entry.parent = holder->second;
        }
        if (entry.parent < 0)
            roots.push_back(static_cast<int>(i));
        else
            entries[entry.parent].children.push_back(static_cast<int>(i));
    }
}

std::vector<int> RepairPlan::Below(int index) const {
    std::vector<int> below(entries[index].children);
    for (size_t next = 0; next < below.size(); ++next)
        below.insert(below.end(), entries[below[next]].children.begin(), entries[below[next]].children.end());
    return below;
}
