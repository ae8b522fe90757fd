// One finding of a registry check and the results model: the fifteen
// result lists, the group counters and the ignore list.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "scan/IgnoreList.h"
#include "scan/ScanSession.h"

struct ScanResult {
    int kind = 0;  // 1: the value valueName of subKey; otherwise the whole key subKey
    std::wstring subKey;
    std::wstring keyPath;  // "<root name>\<subKey>"
    std::wstring valueName;
    std::wstring valueData;
    int checked = 0;
    std::wstring errorCode;
    // The data the ignore list was asked about; some checks ask with other
    // data than they record, and an ignore entry must match what they ask.
    std::wstring ignoreData;
    // Chosen for repair: the backup and the repair pass over unticked findings.
    bool ticked = true;
};

typedef std::vector<ScanResult> ResultList;

// The code of a finding in a key that Windows protects from the program: it
// is listed, never ticked, and no repair acts on it.
extern const wchar_t kProtectedFindingCode[];
bool IsProtectedFinding(const ScanResult& finding);

enum ScanGroup { kGroupShared = 1, kGroupUser = 2, kGroupOther = 3 };

// A group's name and its line of explanation, the same on every page, in the
// review list and in the console's output; "" for a number that is no group.
const wchar_t* ScanGroupName(int group);
const wchar_t* ScanGroupText(int group);

// The scan's outcome: the results model a ScanSession works on. The GUI's
// application object owns one; the console front end and the tests use a
// plain instance.
struct ScanModel {
    ResultList comResults;
    ResultList sharedDllResults;
    ResultList classResults;
    ResultList serviceResults;
    ResultList uninstallResults;
    ResultList appPathResults;
    ResultList fontResults;
    ResultList helpFileResults;
    ResultList startMenuResults;
    ResultList historyResults;
    ResultList shortcutResults;
    ResultList soundResults;
    ResultList driverResults;
    ResultList fileExtResults;
    ResultList emptyUserKeyResults;

    int groupCounts[3] = {1, 1, 1};  // one more than the findings of each group
    int totalCount = 1;                // one more than all findings
    int scanStopped = 0;               // 1 when the user stopped the last scan

    // Full paths of the keys where a check should have started but which
    // exist and refuse the access the scan asks for (a user without
    // administrator rights): their entries were not checked.
    std::vector<std::wstring> skippedKeys;

    IgnoreList ignoreList;
    std::wstring dataFolder;     // the user's data folder (DataFolders.h), with its trailing backslash
    std::wstring scanStamp;      // "%Y%m%d%H%M%S" of the last scan's start (local time)
    int autoRepair = 0;          // Options\AutoRepair

    void ResetForScan();
    int scanSerial = 0;  // advanced by every ResetForScan

    // Archives of the Backup folder, oldest first (FindBackupArchives).
    std::vector<std::wstring> backupFiles;

    // What the findings of this scan delete, as FindingIdentity gives it:
    // a second finding of the same key or value is not listed again.
    std::unordered_set<std::wstring> findingIdentities;
};

struct ResultListInfo {
    const char* name;
    ResultList ScanModel::*list;
    int group;
};
// The fifteen lists in their declared order, with their groups.
const std::vector<ResultListInfo>& AllResultLists();

// The results model of the current session (Session().Model()): what the
// checks fill, and what backup and repair read.
ScanModel& App();

// Runs checks on this thread apart from the scan the user sees, for as long
// as it lives: a session of this thread alone over the given model, whose
// reports go nowhere and to which no stop request applies. The repair
// re-tests findings with it.
class IsolatedScan {
public:
    explicit IsolatedScan(ScanModel& model) : session(model, ScanSession::kThisThread) {}
    IsolatedScan(const IsolatedScan&) = delete;
    IsolatedScan& operator=(const IsolatedScan&) = delete;

private:
    ScanSession session;
};

// Adds the key to App().skippedKeys unless it is there already.
void RecordSkippedKey(const std::wstring& fullPath);

// Appends a copy of the finding and advances the counters, reporting the
// group's and the total count before it (CountsChanged) first. A finding
// of a key or value that an earlier finding of this scan names (in any list)
// is dropped: the first check to find it keeps it.
void AddFinding(ResultList& list, int group, ScanResult finding);

// What a finding deletes, the same for every name of it: the registry's own
// name of the key (HKEY_CURRENT_USER\X and HKEY_USERS\<sid>\X are one key),
// whether a value or the key, and the value's name, upper-cased.
std::wstring FindingIdentity(const ScanResult& finding);
