/*
 * Saves what a repair is about to delete. Run gathers the ticked findings into a key list, a
 * shortcut list and a manifest, loads the sealing secret, reserves the file names, exports the
 * keys to a .reg file and packs everything into the archive. The steps share their state through
 * BackupRun's fields, and each depends on the one before it: the names must be reserved before
 * anything is written, and the export closed before it is packed. Fail clears the outcome's
 * complete flag, and Run ends by deleting the files of a backup that lost it.
 */
#include "repair/Backup.h"

#include <vector>

#include "base/OwnedHandle.h"
#include "registry/NtRegistry.h"
#include "repair/BackupArchive.h"
#include "repair/BackupSeal.h"
#include "repair/BackupSummary.h"
#include "repair/LeftoverJournal.h"
#include "repair/SortStringArray.h"
#include "scan/PathUtil.h"
#include "scan/ScanResult.h"

namespace {

// Every list but shortcutResults, in the order the keys are gathered.
ResultList ScanModel::*const kKeyLists[] = {
    &ScanModel::comResults,       &ScanModel::appPathResults,      &ScanModel::fontResults,
    &ScanModel::sharedDllResults, &ScanModel::helpFileResults,     &ScanModel::serviceResults,
    &ScanModel::classResults,     &ScanModel::driverResults,       &ScanModel::fileExtResults,
    &ScanModel::historyResults,   &ScanModel::startMenuResults,    &ScanModel::uninstallResults,
    &ScanModel::soundResults,     &ScanModel::emptyUserKeyResults,
};

// Never opens a file that is already there.
HANDLE CreateNewFile(const std::wstring& path) {
    // CREATE_NEW tests for the name and takes it in one step, so two backups cannot both claim it.
    // No sharing is granted, so the file must be closed before anything else opens it.
    return CreateFileW(FileApiPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

unsigned long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The failure value is a size that no real file has, so ArchiveHolds then finds no match and
    // the backup fails.
    if (!GetFileAttributesExW(FileApiPath(path).c_str(), GetFileExInfoStandard, &data)) return ~0ull;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The member must be there, whole, when the archive is read back.
bool ArchiveHolds(const std::wstring& archive, const std::wstring& member, unsigned long long size) {
    std::vector<ArchiveMember> members;
    if (!ListArchiveMembers(archive, members)) return false;
    // Name and uncompressed size must both match what the archive's directory states.
    for (const ArchiveMember& m : members)
        if (m.name == member && m.size == size) return true;
    return false;
}

// FileExists stops at the classic path limit; files the backup makes or reads may pass it.
bool IsThere(const std::wstring& path) {
    return GetFileAttributesW(FileApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A name that something already holds: the next suffix is tried.
bool NameTaken(const std::wstring& path, DWORD error) {
    // The check on the path catches a holder that the system reports with some other error.
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || IsThere(path);
}

void RemoveFile(const std::wstring& path) { DeleteFileW(FileApiPath(path).c_str()); }

// Bounds the search for a free name, so that ReserveNames ends with a failure rather than looping
// on.
const int kMostNamesTried = 1000;

class BackupRun {
public:
    BackupRun(const ScanModel& model, IBackupView& view, const SYSTEMTIME& time, BackupOutcome& outcome)
        : model(model), view(view), time(time), outcome(outcome), journal(model.dataFolder + L"Backup\\") {}

    void Run() {
        folder = model.dataFolder + L"Backup\\";
        // The trailing backslash is cut off for the call. A folder that could not be made shows up
        // later, when ReserveNames fails to create the archive in it.
        if (!IsThere(folder)) CreateDirectoryW(FileApiPath(folder.substr(0, folder.size() - 1)).c_str(), nullptr);
        wchar_t stamp[32];
        // 5 March 2024, 07:08:09 gives "20240305070809"; the zero padding makes the names sort by
        // time.
        wsprintfW(stamp, L"%04u%02u%02u%02u%02u%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                  time.wSecond);
        outcome.stamp = stamp;

        // Only the findings ticked for the repair are saved (and deleted).
        CSortStringArray keys;
        for (ResultList ScanModel::*list : kKeyLists)
            for (const ScanResult& finding : model.*list)
                if (finding.ticked) keys.Add(finding.keyPath);
        keys.Sort();
        ResultList shortcuts;
        for (const ScanResult& finding : model.shortcutResults)
            if (finding.ticked) shortcuts.push_back(finding);
        // Counts over AllResultLists rather than kKeyLists, which leaves out the shortcuts.
        for (const ResultListInfo& info : AllResultLists())
            for (const ScanResult& finding : model.*info.list) summary.findings += finding.ticked ? 1 : 0;
        summary.scanStamp = model.scanStamp;
        outcome.keysListed = static_cast<int>(keys.GetSize());
        outcome.nothingToSave = keys.GetSize() == 0 && shortcuts.empty();
        // Set before the early return, so that having nothing to save counts as success. From here
        // on only Fail changes it.
        outcome.complete = true;
        if (outcome.nothingToSave) {
            view.SetStatus(L"Nothing to back up.");
            return;
        }
        view.SetStatus(L"Creating backup...");

        // What the archive holds, and the secret that seals it: without the
        // seal a restore would not take the archive back, so no seal, no backup.
        for (const std::wstring& key : keys) manifest.keys.push_back(key);
        // For findings of kind 1 the manifest also names the value, joined to its key path by a
        // tab.
        for (ResultList ScanModel::*list : kKeyLists)
            for (const ScanResult& finding : model.*list)
                if (finding.ticked && finding.kind == 1)
                    manifest.values.push_back(finding.keyPath + L"\t" + finding.valueName);
        for (const ScanResult& finding : shortcuts) manifest.shortcuts.push_back(finding.keyPath);
        // The scope is worked out from the manifest, so the keys, values and shortcuts must be in
        // it by now; the secret is then chosen by that scope.
        scope = ScopeOf(manifest);
        SealSecret secret(scope);
        if (!secret.Load(true)) {
            Fail(L"The backup could not be sealed: " + secret.Problem());
            return;
        }
        sealKey = secret.Bytes();

        // With only shortcuts ticked there is no export file, and the archive is written straight
        // after the names are reserved.
        bool exporting = keys.GetSize() > 0;
        if (ReserveNames(exporting)) {
            if (!exporting || WriteExport(keys)) WriteArchive(exporting, shortcuts);
        }
        if (!outcome.complete) RemoveWhatWasStarted();
    }

private:
    void Fail(const std::wstring& problem) {
        // Keeps the first problem, since later ones are often just its consequences.
        if (outcome.complete) outcome.problem = problem;
        outcome.complete = false;
    }

    // Claims "Backup<stamp>.zip" (and its export file) by creating them anew,
    // so that no archive is ever replaced; when a backup of the same second or
    // anything else holds the name, "Backup<stamp>_2.zip" and so on.
    bool ReserveNames(bool exporting) {
        for (int n = 1; n <= kMostNamesTried; ++n) {
            // The first try has no suffix; n = 2 gives "_2". Archive, export and shortcut list all
            // share this title.
            std::wstring title = L"Backup" + outcome.stamp + (n > 1 ? L"_" + std::to_wstring(n) : std::wstring());
            std::wstring archive = folder + title + L".zip";
            // The temporary handle is closed again at once. The empty file stays behind and holds
            // the name until WriteArchive opens it.
            if (!OwnedHandle(CreateNewFile(archive))) {
                if (NameTaken(archive, GetLastError())) continue;
                Fail(L"The backup archive could not be created.");
                return false;
            }
            // Stored before the journal is written, so that a failure there still lets
            // RemoveWhatWasStarted find the file.
            outcome.archivePath = archive;
            // Each file is journaled once it is ours and before anything goes
            // in, so that a cut-off backup's leftovers are known by name.
            if (!journal.Names(title + L".zip", false)) {
                Fail(L"The backup's journal could not be written in " + folder + L".");
                return false;
            }
            if (exporting) {
                std::wstring exportFile = folder + title + L".reg";
                exportHandle.Reset(CreateNewFile(exportFile));
                if (!exportHandle) {
                    // Saved first, because deleting the archive may change the last error that
                    // NameTaken needs.
                    DWORD error = GetLastError();
                    // The two files must carry the same title, so a taken export name gives up the
                    // archive name as well and the next number is tried for both.
                    RemoveFile(archive);
                    outcome.archivePath.clear();
                    if (NameTaken(exportFile, error)) continue;
                    Fail(L"The export file could not be created.");
                    return false;
                }
                exportName = title + L".reg";
                exportPath = exportFile;
                if (!journal.Names(exportName, false)) {
                    Fail(L"The backup's journal could not be written in " + folder + L".");
                    return false;
                }
            }
            // Only the name is settled here; AddShortcuts creates the file if there are shortcuts
            // to list.
            shortcutListName = title + L".ShortCuts.txt";
            shortcutListPath = folder + shortcutListName;
            return true;
        }
        Fail(L"The backup archive could not be created.");
        return false;
    }

    // A failed backup leaves nothing behind: the repair does not run, so there
    // is nothing that its files would be needed to undo.
    void RemoveWhatWasStarted() {
        // A path is still empty when the run did not get as far as setting it.
        for (const std::wstring* path : {&outcome.archivePath, &exportPath, &shortcutListPath})
            if (!path->empty()) RemoveFile(*path);
        outcome.archivePath.clear();
    }

    bool WriteExport(const CSortStringArray& keys) {
        CNtRegistry registry;
        // The registry writes through this handle but exportHandle keeps owning it, so it must
        // stay open until FlushExport has run.
        registry.StartExportFile(exportHandle.Get());
        unsigned long omissions = 0;
        for (const std::wstring& keyPath : keys) {
            // "HKEY_USERS\A\B" splits into the root "HKEY_USERS" and "A\B"; a path without a
            // backslash has an empty root name.
            size_t separator = keyPath.find(L'\\');
            std::wstring rootName = separator == std::wstring::npos ? L"" : keyPath.substr(0, separator);
            std::wstring below = separator == std::wstring::npos ? keyPath : keyPath.substr(separator + 1);
            if (!registry.SetKey(registry.RootKeyFromName(rootName), below, false)) {
                ++outcome.keysSkipped;
                continue;
            }
            if (registry.ExportKey(keyPath))
                ++outcome.keysExported;
            else
                ++outcome.keysSkipped;
            // Added up whether or not the key counted as exported: a skipped key alone does not
            // fail the backup, but a key that was written with gaps does, after the loop.
            omissions += registry.ExportOmissions();
            if (registry.ExportWriteFailed()) break;
        }
        // Buffered text goes out before the handle closes. The close is checked too, since a write
        // error may surface only there, and it must come before AddFile opens the file for
        // reading.
        registry.FlushExport();
        manifest.links = registry.ExportedLinks();
        const bool closed = exportHandle.Close();
        if (!closed || registry.ExportWriteFailed()) Fail(L"Writing the export file failed.");
        if (omissions) Fail(L"Some keys or values could not be written to the export file.");
        return outcome.complete;
    }

    void WriteArchive(bool exported, const ResultList& shortcuts) {
        BackupArchiveWriter archive;
        SealHmac hmac;
        if (!hmac.Start(sealKey)) {
            Fail(L"The backup could not be sealed: the system's HMAC is not available.");
            return;
        }
        if (!archive.Create(outcome.archivePath)) {
            Fail(L"The backup archive could not be created.");
            return;
        }
        // From here until the seal is detached, the members added go into the HMAC as well:
        // export, shortcuts, summary and manifest.
        archive.SealWith(&hmac);
        bool exportAdded = exported && archive.AddFile(exportPath, exportName, time);
        if (exported && !exportAdded) Fail(L"The export file could not be stored in the archive.");
        if (!shortcuts.empty()) AddShortcuts(archive, shortcuts);
        // The rescue list's description; a restore does not need it.
        summary.known = !exported || CountExportFile(exportPath, summary.keys, summary.values);
        if (summary.known) archive.AddBytes(SummaryText(summary), kSummaryMember, time);
        bool sealed = archive.AddBytes(ManifestText(manifest), kManifestMember, time);
        // Detached before the digest is taken: the seal member carries that digest and so cannot
        // be part of it.
        archive.SealWith(nullptr);
        std::string digest = hmac.Finish();
        // The chain stops at the first failure, so a manifest that was not stored or an empty
        // digest means that no seal is written.
        sealed = sealed && !digest.empty() && archive.AddBytes(SealText(scope, digest), kSealMember, time);
        if (!sealed) Fail(L"The backup archive could not be sealed.");
        // Closed even after a failure, so that the file can be deleted. The archive's directory is
        // written here, so reading it back has to come after.
        if (!archive.Close()) Fail(L"The backup archive could not be completed.");
        if (exportAdded && outcome.complete) {
            // The export on disk is deleted only once the archive is seen to hold it at its full
            // size.
            if (ArchiveHolds(outcome.archivePath, exportName, FileSize(exportPath)))
                RemoveFile(exportPath);
            else
                Fail(L"The backup archive does not give back the export file.");
        }
    }

    void AddShortcuts(BackupArchiveWriter& archive, const ResultList& shortcuts) {
        OwnedHandle list(CreateNewFile(shortcutListPath));
        // The list is journaled like the other files, before any text goes in. If that fails, it
        // is closed first, because an open handle without sharing would block the deletion.
        if (list && !journal.Names(shortcutListName, false)) {
            list.Reset();
            RemoveFile(shortcutListPath);
            Fail(L"The backup's journal could not be written in " + folder + L".");
            return;
        }
        // The byte order mark tells readers that the list is UTF-16.
        std::wstring text = L"\xFEFF";
        for (const ScanResult& finding : shortcuts) {
            text += finding.keyPath + L"\n";
            NormalizedPath normalized = finding.keyPath;
            // Looked up before the attempt: a shortcut that is already gone is no failure, while
            // one that exists but cannot be stored is.
            bool there = IsThere(finding.keyPath);
            if (!archive.AddFile(finding.keyPath, FileNamePart(normalized), time) && there)
                Fail(L"A shortcut file could not be stored in the archive.");
        }
        DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t)), written = 0;
        // A write that stops short counts as failed even when the call itself succeeds.
        bool listOk = list && WriteFile(list.Get(), text.data(), bytes, &written, nullptr) && written == bytes;
        list.Reset();
        if (!listOk || !archive.AddFile(shortcutListPath, L"ShortCuts.txt", time))
            Fail(L"The shortcut list could not be stored in the archive.");
        // The list on disk was only a source for the archive, so it goes whether or not it was
        // stored.
        RemoveFile(shortcutListPath);
    }

    const ScanModel& model;
    IBackupView& view;
    SYSTEMTIME time;
    BackupOutcome& outcome;
    LeftoverJournal journal;
    std::wstring folder, exportName, exportPath, shortcutListName, shortcutListPath;
    BackupSummary summary;
    BackupManifest manifest;
    SealScope scope = kSealMachine;
    std::vector<unsigned char> sealKey;
    OwnedHandle exportHandle;
};

}  // namespace

BackupOutcome RunBackupAt(const ScanModel& model, IBackupView& view, const SYSTEMTIME& localTime) {
    BackupOutcome outcome;
    BackupRun(model, view, localTime, outcome).Run();
    // Only what happened: the caller says why a backup failed.
    if (outcome.complete && !outcome.nothingToSave) view.SetStatus(L"Finished backup.");
    return outcome;
}

BackupOutcome RunBackup(const ScanModel& model, IBackupView& view) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return RunBackupAt(model, view, now);
}
