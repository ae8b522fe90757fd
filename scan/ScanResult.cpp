/*
 * Keeps the results of a scan: it empties the model when a scan starts, takes in findings from the
 * checks and drops those that would delete something already listed. Each call works on the model
 * of the session that Session() gives the calling thread, so an isolated scan fills its own lists.
 * ResetForScan has to run before the first AddFinding of a scan, because the counters it sets also
 * tell AddFinding when to forget the old identities. Nothing here takes a lock, so only one thread
 * at a time may fill a model.
 */
#include "scan/ScanResult.h"

#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"

ScanModel& App() { return Session().Model(); }

const std::vector<ResultListInfo>& AllResultLists() {
    static const std::vector<ResultListInfo> lists = {
        {"comResults", &ScanModel::comResults, 1},
        {"sharedDllResults", &ScanModel::sharedDllResults, 1},
        {"classResults", &ScanModel::classResults, 1},
        {"serviceResults", &ScanModel::serviceResults, 1},
        {"uninstallResults", &ScanModel::uninstallResults, 3},
        {"appPathResults", &ScanModel::appPathResults, 1},
        {"fontResults", &ScanModel::fontResults, 1},
        {"helpFileResults", &ScanModel::helpFileResults, 1},
        {"startMenuResults", &ScanModel::startMenuResults, 2},
        {"historyResults", &ScanModel::historyResults, 2},
        {"shortcutResults", &ScanModel::shortcutResults, 2},
        {"soundResults", &ScanModel::soundResults, 3},
        {"driverResults", &ScanModel::driverResults, 1},
        {"fileExtResults", &ScanModel::fileExtResults, 1},
        {"emptyUserKeyResults", &ScanModel::emptyUserKeyResults, 3},
    };
    return lists;
}

void ScanModel::ResetForScan() {
    // Clears through the table's member pointers: a list left out of AllResultLists would keep its
    // findings from the scan before.
    for (const ResultListInfo& info : AllResultLists()) (this->*info.list).clear();
    groupCounts[0] = groupCounts[1] = groupCounts[2] = 1;
    totalCount = 1;
    skippedKeys.clear();
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[32];
    wsprintfW(stamp, L"%04u%02u%02u%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond);
    scanStamp = stamp;
    ++scanSerial;
}

const wchar_t kProtectedFindingCode[] = L"REGISTRY_PROTECTED";

bool IsProtectedFinding(const ScanResult& finding) { return finding.errorCode == kProtectedFindingCode; }

void RecordSkippedKey(const std::wstring& fullPath) {
    std::vector<std::wstring>& keys = App().skippedKeys;
    for (const std::wstring& key : keys)
        if (lstrcmpiW(key.c_str(), fullPath.c_str()) == 0) return;
    keys.push_back(fullPath);
}

std::wstring FindingIdentity(const ScanResult& finding) {
    std::wstring key;
    const size_t slash = finding.keyPath.find(L'\\');
    const std::wstring rootName = finding.keyPath.substr(0, slash);
    // Shortcut findings hold file paths; RootKeyFromName takes any other name for HKLM.
    if (slash != std::wstring::npos && RootKeyName(RootKeyFromName(rootName)) == rootName)
        key = RegistryKeyName(RootKeyFromName(rootName), finding.subKey);
    if (key.empty()) key = finding.keyPath;  // a key that is gone is known by its path
    // The prefix keeps a finding for a whole key apart from one for a value in that key.
    std::wstring identity = (finding.kind == 1 ? L"value:" : L"key:") + key;
    if (finding.kind == 1) identity += L'\n' + finding.valueName;
    if (!identity.empty()) CharUpperBuffW(&identity[0], static_cast<DWORD>(identity.size()));
    return identity;
}

const wchar_t* ScanGroupName(int group) {
    static const wchar_t* const names[3] = {L"Registry Errors Scan", L"User Related Errors", L"Other Related Errors"};
    return group >= 1 && group <= 3 ? names[group - 1] : L"";
}

const wchar_t* ScanGroupText(int group) {
    static const wchar_t* const texts[3] = {L"Errors in the settings all users share.",
                                            L"Errors specific to your Windows account.",
                                            L"Errors affecting programs installed on your PC."};
    return group >= 1 && group <= 3 ? texts[group - 1] : L"";
}

void AddFinding(ResultList& list, int group, ScanResult finding) {
    ScanModel& model = App();
    if (model.totalCount == 1) model.findingIdentities.clear();  // a new scan's first finding
    // Returns before the list and the counters change, so a duplicate leaves the figures alone.
    if (!model.findingIdentities.insert(FindingIdentity(finding)).second) return;
    list.push_back(finding);
    if (group < 1 || group > 3) group = 1;
    // The counters run one ahead, so before the increment they already include this finding: the
    // first one reports 1 and 1.
    if (IScanEvents* events = Session().Events())
        events->CountsChanged(group, model.groupCounts[group - 1], model.totalCount);
    ++model.groupCounts[group - 1];
    ++model.totalCount;
}
