#include "repair/RepairEngine.h"

#include <shlwapi.h>
#include <windows.h>

#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"
#include "repair/KeyDeletionGuard.h"
#include "repair/RepairGuard.h"
#include "scan/PathUtil.h"
#include "scan/ScanResult.h"

namespace {

// Registry lists in the order the repair walks them; shortcuts come last.
ResultList ScanModel::*const kRepairOrder[] = {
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

// True when the record's value or key was deleted.
bool RepairRecord(const ScanResult& record, IFixView& view, const RepairGuard* guard, RepairCounts& counts) {
    // Windows keeps the program from changing it: left alone, even when ticked.
    if (IsProtectedFinding(record)) return false;
    HKEY root = RootKeyFromName(RootNameOf(record.keyPath));
    CNtRegistry registry;
    // A key that is gone (or was deleted by an earlier record) is passed over;
    // so is a value of a key that has become a link.
    HKEY there = nullptr;
    if (!OpenKeyNoFollow(root, record.subKey.c_str(), KEY_QUERY_VALUE, there, kAcceptLink)) return false;
    RegCloseKey(there);
    // A value whose key refuses changes (since the scan) is passed over, as a key that is gone.
    if (record.kind == 1) {
        if (!OpenKeyNoFollow(root, record.subKey.c_str(), KEY_SET_VALUE, there)) return false;
        RegCloseKey(there);
    }
    if (record.kind == 1 && !registry.SetKey(root, record.subKey, false)) return false;
    if (guard && !guard->MayDelete(record)) {
        ++counts.skipped;
        view.SetStatus(kSkippedPrefix + RecordText(record));
        return false;
    }
    bool success;
    if (record.kind == 1)
        success = registry.DeleteValue(record.valueName);
    else
        success = KeyTreeMayBeDeleted(root, record.subKey) &&
                  DeleteKeyTreeNoFollow(root, record.subKey.c_str()) == ERROR_SUCCESS;
    ++(success ? counts.fixed : counts.failed);
    view.SetStatus(FixedStatusText(success, record.kind, record.keyPath, record.valueName, record.valueData));
    return success;
}

int GroupOfList(ResultList ScanModel::*list) {
    for (const ResultListInfo& info : AllResultLists())
        if (info.list == list) return info.group;
    return 1;
}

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
    RepairCounts counts;
    int total = 0, done = 0;
    for (ResultList ScanModel::*list : kRepairOrder)
        for (const ScanResult& record : model.*list) total += record.ticked ? 1 : 0;
    view.SetProgress(0, total);
    for (ResultList ScanModel::*list : kRepairOrder) {
        int group = GroupOfList(list);
        for (const ScanResult& record : model.*list) {
            if (!record.ticked) continue;
            if (RepairRecord(record, view, guard, counts)) ++counts.cleaned[group - 1];
            view.SetProgress(++done, total);
        }
    }
    for (const ScanResult& record : model.shortcutResults)
        if (record.ticked) DeleteShortcutFile(record.keyPath);
    return counts;
}
