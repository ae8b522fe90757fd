/*
 * Splits findings into the signed-in user's own and the machine's, and has the elevated helper do
 * the machine's part. Each request is a list of texts that begins with a verb and goes through
 * RunElevatedHelper; each reply is checked for its own verb and its length before its texts are
 * read by position. A launch error and a problem told after a successful launch are kept apart,
 * and MachinePartText turns either into a sentence.
 */
#include "repair/MachinePart.h"

#include "checks/StructuralUserKeys.h"
#include "repair/BackupFolder.h"

namespace {

const wchar_t kHelperProblem[] = L"The helper with administrator rights did not answer as expected.";

// Without a backslash the whole path is the root and rest is empty. HKEY_USERS\S-1-5-21-7\Software
// gives the root HKEY_USERS and the rest S-1-5-21-7\Software.
std::wstring RootOf(const std::wstring& keyPath, std::wstring& rest) {
    const size_t slash = keyPath.find(L'\\');
    rest = slash == std::wstring::npos ? std::wstring() : keyPath.substr(slash + 1);
    return keyPath.substr(0, slash);
}

int Number(const std::wstring& text) { return _wtoi(text.c_str()); }

}  // namespace

bool IsSignedInUserKeyPath(const std::wstring& keyPath) {
    std::wstring rest;
    const std::wstring root = RootOf(keyPath, rest);
    if (_wcsicmp(root.c_str(), L"HKEY_CURRENT_USER") == 0) return true;
    if (_wcsicmp(root.c_str(), L"HKEY_USERS") != 0) return false;
    // The hive's name runs up to the next backslash, or is all of rest when the path ends there.
    return IsSignedInUserHive(rest.substr(0, rest.find(L'\\')));
}

bool IsMachineWideFinding(const ScanResult& finding) { return !IsSignedInUserKeyPath(finding.keyPath); }

// Counts by the same test RepairMachinePart uses to choose its items, so the number shown agrees
// with what is sent; a change to one needs the other.
int CountMachineWideTicked(const ScanModel& model) {
    int count = 0;
    for (const ResultListInfo& info : AllResultLists())
        for (const ScanResult& finding : model.*info.list)
            if (finding.ticked && !IsProtectedFinding(finding) && IsMachineWideFinding(finding)) ++count;
    return count;
}

// The texts carry no field names, so their order is the format and the reader must take them in
// the same order. The list name is widened char by char, which suits plain ASCII names.
void AppendHelperItem(HelperMessage& message, const char* listName, const ScanResult& finding) {
    message.push_back(std::wstring(listName, listName + strlen(listName)));
    message.push_back(std::to_wstring(finding.kind));
    message.push_back(finding.keyPath);
    message.push_back(finding.valueName);
    message.push_back(finding.valueData);
    message.push_back(finding.errorCode);
}

MachinePartOutcome RepairMachinePart(const ScanModel& model) {
    MachinePartOutcome outcome;
    // Two findings make a request of 13 texts: the verb, then six for each.
    HelperMessage request{L"repair"}, reply;
    for (const ResultListInfo& info : AllResultLists())
        for (const ScanResult& finding : model.*info.list)
            if (finding.ticked && !IsProtectedFinding(finding) && IsMachineWideFinding(finding))
                AppendHelperItem(request, info.name, finding);
    outcome.launch = RunElevatedHelper(request, reply);
    if (outcome.launch != ERROR_SUCCESS) return outcome;
    // "repaired", problem, fixed, already gone, skipped, failed, emptied keys, archive, status lines...
    if (reply.size() < 8 || reply[0] != L"repaired") {
        outcome.problem = kHelperProblem;
        return outcome;
    }
    outcome.problem = reply[1];
    outcome.counts.fixed = Number(reply[2]);
    outcome.counts.alreadyGone = Number(reply[3]);
    outcome.counts.skipped = Number(reply[4]);
    outcome.counts.failed = Number(reply[5]);
    outcome.counts.emptiedKeys = Number(reply[6]);
    outcome.archivePath = reply[7];
    outcome.statuses.assign(reply.begin() + 8, reply.end());
    return outcome;
}

std::wstring HelperLaunchText(DWORD launch) {
    if (launch == ERROR_CANCELLED) return L"administrator rights were not given (the prompt was refused)";
    if (launch == ERROR_ELEVATION_REQUIRED) return L"administrator rights are needed";
    return L"the helper with administrator rights could not be started (error " + std::to_wstring(launch) + L")";
}

std::wstring MachinePartText(int ticked, const MachinePartOutcome& outcome) {
    const std::wstring entries =
        std::to_wstring(ticked) + (ticked == 1 ? L" machine-wide entry" : L" machine-wide entries");
    if (outcome.launch != ERROR_SUCCESS)
        return entries + (ticked == 1 ? L" was" : L" were") + L" not repaired: " + HelperLaunchText(outcome.launch) +
               L". Nothing of them was changed.";
    if (!outcome.problem.empty()) return entries + L" not repaired: " + outcome.problem;
    const RepairCounts& c = outcome.counts;
    std::wstring text = L"With administrator rights, of " + entries + L": repaired " + std::to_wstring(c.fixed);
    if (c.alreadyGone > 0) text += L", " + std::to_wstring(c.alreadyGone) + L" already gone";
    // Failed entries are told as skipped. With 6 ticked, 3 fixed, 1 already gone, 1 skipped and 1
    // failed, the text says: repaired 3, 1 already gone, skipped 2.
    text += L", skipped " + std::to_wstring(c.skipped + c.failed) + L".";
    if (!outcome.archivePath.empty())
        text += L" Their backup " + BackupRowName(outcome.archivePath) +
                L" is in the machine's backups (the rescue page shows them with administrator rights).";
    return text;
}

// ERROR_SUCCESS says only that the helper ran, so the caller must look at problem as well. The
// names are emptied first, so a failure leaves none from an earlier call.
DWORD ListMachineBackupsThroughHelper(std::vector<std::wstring>& names, std::wstring& problem) {
    names.clear();
    HelperMessage reply;
    DWORD launch = RunElevatedHelper({L"list"}, reply);
    if (launch != ERROR_SUCCESS) return launch;
    if (reply.size() < 2 || reply[0] != L"list") {
        problem = kHelperProblem;
        return ERROR_SUCCESS;
    }
    problem = reply[1];
    names.assign(reply.begin() + 2, reply.end());
    return ERROR_SUCCESS;
}

RestoreOutcome RestoreMachineBackupThroughHelper(const std::wstring& name, std::wstring& message, DWORD& launch) {
    HelperMessage reply;
    launch = RunElevatedHelper({L"restore", name}, reply);
    if (launch != ERROR_SUCCESS) {
        message = L"The machine's backup was not restored: " + HelperLaunchText(launch) + L".";
        return kRestoreRefused;
    }
    if (reply.size() != 3 || reply[0] != L"restored") {
        message = kHelperProblem;
        return kRestoreRefused;
    }
    message = reply[2];
    // The outcome crosses as its number, so both sides need the same RestoreOutcome values.
    return static_cast<RestoreOutcome>(Number(reply[1]));
}
