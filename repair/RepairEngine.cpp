#include "repair/RepairEngine.h"

#include <shlwapi.h>
#include <windows.h>

#include <set>

#include "checks/StructuralUserKeys.h"
#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"
#include "repair/KeyDeletionGuard.h"
#include "repair/RepairGuard.h"
#include "repair/RepairPlan.h"
#include "scan/PathUtil.h"
#include "scan/ScanResult.h"

namespace {

// Registry lists in the order the repair walks them; shortcuts come last.
const std::vector<ResultList ScanModel::*> kRepairOrder = {
    &ScanModel::comResults,     &ScanModel::uninstallResults,    &ScanModel::appPathResults,
    &ScanModel::fontResults,    &ScanModel::sharedDllResults,    &ScanModel::helpFileResults,
    &ScanModel::serviceResults, &ScanModel::classResults,        &ScanModel::soundResults,
    &ScanModel::historyResults, &ScanModel::startMenuResults,    &ScanModel::driverResults,
    &ScanModel::fileExtResults, &ScanModel::emptyUserKeyResults,
};

std::wstring RootNameOf(const std::wstring& keyPath) {
    size_t slash = keyPath.find(L'\\');
    return slash == std::wstring::npos ? std::wstring() : keyPath.substr(0, slash);
}

// "KEY" or "KEY | VALUE : DATA", as the status texts name a record.
std::wstring RecordText(const ScanResult& record) {
    std::wstring text = record.keyPath;
    if (record.kind == 1) text += L" | " + record.valueName + L" : " + record.valueData;
    return text;
}

// False only when the finding's key or value is known to be gone; a key that
// cannot be read is left to the deletion, which fails or not by the same rights.
bool IsThere(const ScanResult& record) {
    HKEY root = RootKeyFromName(RootNameOf(record.keyPath));
    OwnedKey key;
    LONG status = RegOpenKeyExW(root, record.subKey.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, key.Receive());
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS || record.kind != 1) return true;
    // A key that became a link holds no value of its own but the link's.
    return !IsLinkKey(key.Get()) && RegQueryValueExW(key.Get(), record.valueName.c_str(), nullptr, nullptr, nullptr,
                                                     nullptr) != ERROR_FILE_NOT_FOUND;
}

enum DeletionResult { kDeleted, kRefused, kFailedPartway };

// A key is deleted with everything below it, unless it is or holds a key that
// stays (KeyDeletionGuard); a deletion that fails may have taken part of it.
DeletionResult DeleteRecord(const ScanResult& record) {
    HKEY root = RootKeyFromName(RootNameOf(record.keyPath));
    if (record.kind != 1) {
        if (!KeyTreeMayBeDeleted(root, record.subKey)) return kRefused;
        return DeleteKeyTreeNoFollow(root, record.subKey.c_str()) == ERROR_SUCCESS ? kDeleted : kFailedPartway;
    }
    OwnedKey key;
    if (!OpenKeyNoFollow(root, record.subKey.c_str(), KEY_SET_VALUE, *key.Receive())) return kRefused;
    LONG status = RegDeleteValueW(key.Get(), record.valueName.c_str());
    return status == ERROR_SUCCESS ? kDeleted : kRefused;
}

void CutLastName(std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    path.resize(slash == std::wstring::npos ? 0 : slash);
}

// A key of a user's hive, as the empty-key check sees it: the account's hive
// ("" for HKEY_CURRENT_USER, the user's own) and the path below its root.
bool PlaceInUserHive(HKEY root, const std::wstring& subKey, std::wstring& account, std::wstring& pathInHive) {
    if (root == HKEY_CURRENT_USER) {
        account.clear();
        pathInHive = subKey;
        return true;
    }
    if (root != HKEY_USERS) return false;
    const size_t slash = subKey.find(L'\\');
    account = subKey.substr(0, slash);
    pathInHive = slash == std::wstring::npos ? std::wstring() : subKey.substr(slash + 1);
    // Another person's profile is not the signed-in user's to clean.
    return IsUserAccountHive(account) && IsSignedInUserHive(account);
}

class RepairRun {
public:
    RepairRun(const ScanModel& model, IFixView& view, const RepairGuard* guard)
        : model(model), plan(model, kRepairOrder), view(view), guard(guard) {
        // The user's choice to keep a key holds for the keys the repair empties too.
        for (const ResultListInfo& info : AllResultLists())
            for (const ScanResult& finding : model.*info.list)
                if (!finding.ticked && finding.kind != 1) leftAlone.insert(FindingKeyName(finding));
    }

    RepairCounts Run() {
        total = static_cast<int>(plan.Entries().size());
        view.SetProgress(0, total);
        for (int root : plan.Roots()) {
            if (view.StopRequested()) break;
            Repair(root, false);
        }
        RemoveEmptiedParents();
        return counts;
    }

private:
    // afterOwnDeletion: a deletion of a key above this one failed part way,
    // so what is gone now went with it.
    void Repair(int index, bool afterOwnDeletion) {
        if (view.StopRequested()) return;
        const RepairPlan::Entry& entry = plan.Entries()[index];
        const ScanResult& record = *entry.finding;
        const std::vector<int> below = plan.Below(index);
        if (!IsThere(record)) {
            // What lies below a key that is gone is gone with it.
            if (afterOwnDeletion) {
                Repaired(index);
                for (int other : below) Repaired(other);
            } else {
                AlreadyGone(index);
                for (int other : below) AlreadyGone(other);
            }
            return;
        }
        if (!Cleared(record, below)) {
            Done(counts.skipped, kSkippedPrefix + RecordText(record));
            LeftAlone(index);
            for (int child : entry.children) Repair(child, false);
            return;
        }
        const DeletionResult result = DeleteRecord(record);
        if (result == kDeleted) {
            deleted.push_back(&record);
            Repaired(index);
            for (int other : below) Repaired(other);
            return;
        }
        Done(counts.failed, FixedStatusText(false, record.kind, record.keyPath, record.valueName, record.valueData));
        LeftAlone(index);
        for (int child : entry.children) Repair(child, result == kFailedPartway);
    }

    // The guard's second look: the key's deletion takes every finding below
    // it, so each of them must still be found as the scan found it.
    bool Cleared(const ScanResult& record, const std::vector<int>& below) const {
        if (!guard) return true;
        for (int other : below)
            if (!guard->StillFound(*plan.Entries()[other].finding)) return false;
        return guard->MayDelete(record);
    }

    void Repaired(int index) {
        const RepairPlan::Entry& entry = plan.Entries()[index];
        const ScanResult& record = *entry.finding;
        ++counts.cleaned[entry.group - 1];
        Done(counts.fixed, FixedStatusText(true, record.kind, record.keyPath, record.valueName, record.valueData));
    }

    void AlreadyGone(int index) {
        Done(counts.alreadyGone, kAlreadyGonePrefix + RecordText(*plan.Entries()[index].finding));
    }

    void Done(int& count, const std::wstring& status) {
        ++count;
        view.SetStatus(status);
        view.SetProgress(++done, total);
    }

    // A finding left in the registry: no key the repair empties is removed through it.
    void LeftAlone(int index) {
        const RepairPlan::Entry& entry = plan.Entries()[index];
        if (entry.finding->kind != 1) leftAlone.insert(entry.name);
    }

    // Climbs from each deletion through the keys it left without values and
    // subkeys, in the empty-key check's place and under its rule.
    void RemoveEmptiedParents() {
        for (const ScanResult* record : deleted) {
            HKEY root = RootKeyFromName(RootNameOf(record->keyPath));
            // A deleted key's parent first; a deleted value's own key.
            std::wstring path = record->subKey;
            if (record->kind != 1) CutLastName(path);
            while (!path.empty() && RemoveIfEmptied(root, path)) CutLastName(path);
        }
    }

    bool RemoveIfEmptied(HKEY root, const std::wstring& path) {
        std::wstring account, pathInHive;
        if (!PlaceInUserHive(root, path, account, pathInHive) || IsKeptInHive(account, pathInHive)) return false;
        OwnedKey key;
        if (!OpenKeyNoFollow(root, path.c_str(), KEY_READ, *key.Receive())) return false;
        DWORD subKeys = 1, values = 1;
        LONG status = RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                       nullptr, nullptr, nullptr, nullptr);
        std::wstring name = KeyObjectName(key.Get());
        key.Reset();
        if (!name.empty()) CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
        if (status != ERROR_SUCCESS || subKeys != 0 || values != 0 || leftAlone.count(name)) return false;
        // Ignored, under the name the empty-key check gives it or this one.
        const wchar_t kUserHives[] = L"\\REGISTRY\\USER\\";
        const size_t prefix = wcslen(kUserHives);
        if (model.ignoreList.Matches(RootKeyName(root) + L"\\" + path, L"", L"") ||
            (name.compare(0, prefix, kUserHives) == 0 &&
             model.ignoreList.Matches(L"HKEY_USERS\\" + name.substr(prefix), L"", L"")))
            return false;
        if (!KeyTreeMayBeDeleted(root, path) || DeleteKeyTreeNoFollow(root, path.c_str()) != ERROR_SUCCESS)
            return false;
        ++counts.emptiedKeys;
        view.SetStatus(kEmptiedKeyPrefix + RootKeyName(root) + L"\\" + path);
        return true;
    }

    const ScanModel& model;
    RepairPlan plan;
    IFixView& view;
    const RepairGuard* guard;
    RepairCounts counts;
    int total = 0, done = 0;
    std::vector<const ScanResult*> deleted;
    std::set<std::wstring> leftAlone;  // registry names of key findings left in place
};

void DeleteShortcutFile(const std::wstring& shortcut) {
    std::wstring path = FileApiPath(shortcut);
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!DeleteFileW(path.c_str())) MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

std::wstring FixedStatusText(bool success, int kind, const std::wstring& keyPath, const std::wstring& valueName,
                             const std::wstring& valueData) {
    std::wstring text = success ? L"Fixed Success: " : L"Fixed Unsuccess: ";
    text += keyPath;
    if (kind == 1) text += L" | " + valueName + L" : " + valueData;
    return text;
}

RepairCounts RepairFindings(const ScanModel& model, IFixView& view, const RepairGuard* guard) {
    RepairCounts counts = RepairRun(model, view, guard).Run();
    for (const ScanResult& record : model.shortcutResults)
        if (record.ticked) DeleteShortcutFile(record.keyPath);
    return counts;
}
