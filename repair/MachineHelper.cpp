/*
 * Carries out the requests that reach the elevated helper as lists of texts: repairing
 * machine-wide findings, restoring one of the machine's backups and listing them. The first text
 * picks the work, and the reply is again a list whose first text names its kind. A repair uses the
 * request only to name findings: it prepares the machine's backup folder, runs the checks again in
 * this process, and ticks for repair only what those checks report and the request names. Entries
 * left out are counted and explained in the reply.
 */
#include "repair/MachineHelper.h"

#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <set>

#include "registry/NtRegistry.h"
#include "repair/BackupFolder.h"
#include "repair/DataFolders.h"
#include "repair/FixJob.h"
#include "repair/InterruptedLeftovers.h"
#include "repair/MachinePart.h"
#include "repair/RepairEngine.h"
#include "repair/RepairGuard.h"
#include "repair/RestoreArchive.h"
#include "scan/PathUtil.h"

// The owner is the administrators' group. The list is protected, so it inherits nothing from the
// parent folder, and it gives full access to the administrators and SYSTEM alone, passed on to
// files and folders made inside.
const wchar_t kMachineFolderSddl[] = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

namespace {

// Texts for each finding, after the request's first text: list name, kind, key path, value name,
// value data, error code. Two findings make 1 + 2 * 6 = 13 texts.
const size_t kItemTexts = 6;
const CheckGroups* helperChecks = nullptr;

const CheckGroups& Checks() { return helperChecks ? *helperChecks : StandardCheckGroups(); }

std::wstring WithoutSlash(std::wstring folder) {
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

bool IsProcessUser(PSID sid) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    // The user's SID is stored behind the TOKEN_USER that points to it, so the buffer has room for
    // the structure and the longest SID.
    BYTE buffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    DWORD size = 0;
    bool same = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
                EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid);
    CloseHandle(token);
    return same;
}

// A folder of ours: no link, owned by the administrators or SYSTEM (Windows
// gives it the owner named above), or by this elevated process's own user,
// as Wine names every folder's maker; never by another account.
bool IsAdministratorsFolder(const std::wstring& folder) {
    DWORD attributes = GetFileAttributesW(FileApiPath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring path = folder;
    if (GetNamedSecurityInfoW(&path[0], SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return false;
    bool ours = owner && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                          IsWellKnownSid(owner, WinLocalSystemSid) || IsProcessUser(owner));
    // owner points into the descriptor, so it is compared before this call and not used after it.
    LocalFree(descriptor);
    return ours;
}

// Makes the folder with the access list, or gives an existing one of ours the list again.
bool PrepareFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR descriptor, std::wstring& problem) {
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    // For a folder that already exists the attributes passed here have no effect, which is why the
    // list is set again below.
    if (!CreateDirectoryW(FileApiPath(folder).c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS) {
        problem = L"The machine's backup folder " + folder + L" could not be made.";
        return false;
    }
    // The list again (an existing folder of ours may have lost it), then the
    // owner, which Wine leaves as the maker whatever is asked.
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    // dacl and owner point into the caller's descriptor and are not freed here.
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    std::wstring path = folder;
    if (SetNamedSecurityInfoW(&path[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, dacl, nullptr) != ERROR_SUCCESS) {
        problem = L"The machine's backup folder " + folder + L" could not be given its access list.";
        return false;
    }
    // The result is not looked at, since the check that follows goes by the owner the folder
    // really has.
    SetNamedSecurityInfoW(&path[0], SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr);
    if (!IsAdministratorsFolder(folder)) {
        problem = L"The machine's backup folder " + folder +
                  L" is not the administrators' own (a link, or made by another account): nothing was changed.";
        return false;
    }
    return true;
}

// The finding as the caller named it; its sub key is the path below the root.
ScanResult NamedFinding(const HelperMessage& request, size_t at) {
    ScanResult finding;
    finding.kind = _wtoi(request[at + 1].c_str()) == 1 ? 1 : 0;
    finding.keyPath = request[at + 2];
    finding.valueName = request[at + 3];
    finding.valueData = request[at + 4];
    finding.errorCode = request[at + 5];
    const size_t slash = finding.keyPath.find(L'\\');
    finding.subKey = slash == std::wstring::npos ? std::wstring() : finding.keyPath.substr(slash + 1);
    return finding;
}

// Null for a name that is in no list, which callers must test because the name comes from the
// request.
const ResultListInfo* ListNamed(const std::wstring& name) {
    for (const ResultListInfo& info : AllResultLists())
        if (name == std::wstring(info.name, info.name + strlen(info.name))) return &info;
    return nullptr;
}

// Whether the key or value (or shortcut file) still exists.
bool StillThere(const ScanResult& finding) {
    const size_t slash = finding.keyPath.find(L'\\');
    HKEY root = RootKeyFromName(finding.keyPath.substr(0, slash));
    // A path that does not start with a root key's name is taken as a file's path.
    if (!root) return GetFileAttributesW(FileApiPath(finding.keyPath).c_str()) != INVALID_FILE_ATTRIBUTES;
    HKEY key = nullptr;
    // A registry link is opened as itself, so one whose target is gone still counts as there.
    LONG status = RegOpenKeyExW(root, finding.subKey.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, &key);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    // Only "not found" proves that a key is gone. Another error, such as access denied, counts as
    // still there, so the entry is not reported as already gone.
    if (status != ERROR_SUCCESS) return true;
    bool there = finding.kind != 1 || RegQueryValueExW(key, finding.valueName.c_str(), nullptr, nullptr, nullptr,
                                                       nullptr) != ERROR_FILE_NOT_FOUND;
    RegCloseKey(key);
    return there;
}

// Collects what the repair says; nothing is shown in the helper.
class HelperFixView : public IFixView {
public:
    void SetStatus(const std::wstring& text) override { statuses.push_back(text); }
    void SetFixedCount(const std::wstring&) override {}
    void ShowPage(FixEndPage) override {}
    // Each warning replaces the one before it, so the reply carries the last.
    void ShowWarning(const std::wstring& text) override { problem = text; }
    void EndFixingPage() override {}
    void SetFixSummary(const RepairCounts& done, const std::wstring& archive) override {
        counts = done;
        archivePath = archive;
    }

    std::vector<std::wstring> statuses;
    std::wstring problem, archivePath;
    RepairCounts counts;
};

// Positions carry the meaning: texts 0 to 7 are fixed and the statuses follow from 8 on, so an
// empty problem or archive still takes up its place.
HelperMessage RepairReply(const std::wstring& problem, const RepairCounts& counts, const std::wstring& archive,
                          const std::vector<std::wstring>& statuses) {
    HelperMessage reply{L"repaired",
                        problem,
                        std::to_wstring(counts.fixed),
                        std::to_wstring(counts.alreadyGone),
                        std::to_wstring(counts.skipped),
                        std::to_wstring(counts.failed),
                        std::to_wstring(counts.emptiedKeys),
                        archive};
    reply.insert(reply.end(), statuses.begin(), statuses.end());
    return reply;
}

HelperMessage Repair(const HelperMessage& request) {
    HelperFixView view;
    RepairCounts before;
    // The request is never empty here, as HandleHelperRequest has read its first text, so the
    // subtraction cannot wrap. Seven texts pass (6 % 6 = 0); eight are refused (7 % 6 = 1).
    if ((request.size() - 1) % kItemTexts != 0)
        return RepairReply(L"The list of entries to repair was not readable.", before, L"", {});
    std::wstring problem;
    // Done before any check runs: without a backup folder that is the administrators' own, nothing
    // is repaired.
    if (!PrepareMachineBackupFolder(problem)) return RepairReply(problem, before, L"", {});
    // The checks of the groups named run here, as a scan would run them.
    ScanModel own;
    own.dataFolder = MachineDataFolder();
    bool groups[3] = {false, false, false};
    // A list of group 2 sets groups[1]. An unknown list name turns on no group and is counted as
    // skipped further down.
    for (size_t at = 1; at < request.size(); at += kItemTexts)
        if (const ResultListInfo* info = ListNamed(request[at])) groups[info->group - 1] = true;
    {
        IsolatedScan isolated(own);
        for (int g = 0; g < 3; ++g)
            if (groups[g])
                for (const CheckInfo& check : Checks().groups[g]) check.function();
    }
    // Every tick is cleared first, so that a finding the caller did not name cannot go into the
    // repair with one set by a check.
    for (const ResultListInfo& info : AllResultLists())
        for (ScanResult& finding : own.*info.list) finding.ticked = false;
    // Only what the checks find now, as the caller named it, is ticked.
    int ticked = 0;
    std::set<std::wstring> named;
    for (size_t at = 1; at < request.size(); at += kItemTexts) {
        const ScanResult asked = NamedFinding(request, at);
        const ResultListInfo* info = ListNamed(request[at]);
        const std::wstring identity = RepairGuard::Identity(asked);
        // A finding named twice in the same list is handled and counted once. The list's name is
        // part of the entry, so the same identity in two lists makes two entries.
        if (!named.insert(request[at] + L"|" + identity).second) continue;
        if (!info || !IsMachineWideFinding(asked)) {
            ++before.skipped;
            view.SetStatus(kNotMachineWidePrefix + asked.keyPath);
            continue;
        }
        ScanResult* found = nullptr;
        // A protected finding never matches, so a request for one ends below as already gone or
        // not found again.
        for (ScanResult& finding : own.*info->list)
            if (!IsProtectedFinding(finding) && RepairGuard::Identity(finding) == identity) found = &finding;
        if (found) {
            found->ticked = true;
            ++ticked;
        } else if (!StillThere(asked)) {
            ++before.alreadyGone;
            view.SetStatus(kAlreadyGonePrefix + asked.keyPath);
        } else {
            ++before.skipped;
            view.SetStatus(kNotFoundAgainPrefix + asked.keyPath);
        }
    }
    if (ticked > 0) RunFixJobInProcess(own, view, L"", RunBackup, Checks());
    RepairCounts counts = view.counts;
    // The entries settled before the job are unknown to it, so their counts are added to its own.
    // This also holds when nothing was ticked and no job ran.
    counts.alreadyGone += before.alreadyGone;
    counts.skipped += before.skipped;
    return RepairReply(view.problem, counts, view.archivePath, view.statuses);
}

// One archive of the machine's backup folder, named by its file name alone.
HelperMessage Restore(const HelperMessage& request) {
    const std::wstring folder = MachineDataFolder();
    // The name must stay a plain file name, because it is joined to the backup folder's path
    // below: "..\a.zip" and "C:a.zip" are both refused here, before any path is built.
    if (request.size() != 2 || folder.empty() || request[1].empty() ||
        request[1].find_first_of(L"\\/:") != std::wstring::npos || request[1][0] == L'.')
        return {L"restored", std::to_wstring(kRestoreRefused), L"No such backup of the machine."};
    const std::wstring archive = BackupFolderOf(folder) + AddDefaultExtension(request[1], L"zip");
    RestoreReport report;
    RestoreOutcome outcome = RestoreArchive(folder, archive, report);
    std::wstring message = RestoreMessage(archive, report);
    // An earlier version's archive needs an administrator's own word, in a console.
    if (outcome == kRestoreUnsealed)
        message +=
            L"\nRestore it from a console opened as administrator with: veltrane-cli restore --machine --unsealed " +
            request[1];
    return {L"restored", std::to_wstring(outcome), message};
}

HelperMessage List() {
    const std::wstring folder = MachineDataFolder();
    HelperMessage reply{L"list", L""};
    if (folder.empty()) return reply;
    // Run first so that an archive left unfinished is not offered as a backup. When another run
    // holds the lock, this removes nothing and the listing goes on.
    RemoveInterruptedLeftovers(folder);
    std::vector<std::wstring> archives;
    FindBackupArchives(BackupFolderOf(folder), archives);
    // Only the file name is sent, the form in which Restore expects it back. The names start at
    // position 2, after the kind and an empty text.
    for (const std::wstring& path : archives) reply.push_back(path.substr(path.rfind(L'\\') + 1));
    return reply;
}

}  // namespace

bool PrepareMachineBackupFolder(std::wstring& problem) {
    const std::wstring folder = MachineDataFolder();
    if (folder.empty()) {
        problem = L"The machine's data folder (%ProgramData%) could not be found.";
        return false;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kMachineFolderSddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        problem = L"The machine's backup folder could not be given its access list.";
        return false;
    }
    // The data folder comes first, since CreateDirectoryW makes only the last folder of a path. If
    // it fails, the backup folder is not tried and problem keeps the first reason.
    bool ok = PrepareFolder(WithoutSlash(folder), descriptor, problem) &&
              PrepareFolder(WithoutSlash(BackupFolderOf(folder)), descriptor, problem);
    LocalFree(descriptor);
    return ok;
}

// An empty request or an unfamiliar first text still gets a reply, "unknown", and changes nothing.
HelperMessage HandleHelperRequest(const HelperMessage& request) {
    if (!request.empty() && request[0] == L"repair") return Repair(request);
    if (!request.empty() && request[0] == L"restore") return Restore(request);
    if (!request.empty() && request[0] == L"list") return List();
    return {L"unknown"};
}

int RunHelperMode(const std::wstring& pipeName) { return ServeHelperPipe(pipeName, HandleHelperRequest); }

bool IsHelperCommandLine(int argc, wchar_t** argv) {
    // The count includes the program itself, so exactly the switch and a pipe name must follow; a
    // name of another form does not start the helper mode.
    return argc == 3 && std::wstring(argv[1]) == kHelperSwitch && IsHelperPipeName(argv[2]);
}

// Only the pointer is kept, so the checks must live as long as requests may use them; null brings
// back the standard ones.
void SetHelperChecksForTesting(const CheckGroups* checks) { helperChecks = checks; }
