#include "repair/Backup.h"

#include <vector>

#include "registry/NtRegistry.h"
#include "repair/BackupArchive.h"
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

HANDLE CreateNewFile(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

unsigned long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return ~0ull;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The member must be there, whole, when the archive is read back.
bool ArchiveHolds(const std::wstring& archive, const std::wstring& member, unsigned long long size) {
    std::vector<ArchiveMember> members;
    if (!ListArchiveMembers(archive, members)) return false;
    for (const ArchiveMember& m : members)
        if (m.name == member && m.size == size) return true;
    return false;
}

class BackupRun {
public:
    BackupRun(const SYSTEMTIME& time, BackupOutcome& outcome) : time(time), outcome(outcome) {}

    void Run() {
        ScanModel& model = App();
        std::wstring folder = model.programFolder + L"Backup\\";
        if (!FileExists(folder)) CreateDirectoryW(folder.c_str(), nullptr);
        wchar_t stamp[32];
        wsprintfW(stamp, L"%04u%02u%02u%02u%02u%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                  time.wSecond);
        outcome.stamp = model.backupStamp = stamp;
        exportName = L"Backup" + outcome.stamp + L".reg";
        exportPath = folder + exportName;
        outcome.archivePath = folder + L"Backup" + outcome.stamp + L".zip";
        shortcutListPath = folder + L"ShortCuts.txt";

        // Only the findings ticked for the repair are saved (and deleted).
        CSortStringArray keys;
        for (ResultList ScanModel::*list : kKeyLists)
            for (const ScanResult& finding : model.*list)
                if (finding.ticked) keys.Add(finding.keyPath);
        keys.Sort();
        ResultList shortcuts;
        for (const ScanResult& finding : model.shortcutResults)
            if (finding.ticked) shortcuts.push_back(finding);
        outcome.keysListed = static_cast<int>(keys.GetSize());
        outcome.nothingToSave = keys.GetSize() == 0 && shortcuts.empty();
        outcome.complete = true;

        bool exported = false;
        if (keys.GetSize() > 0) {
            if (!WriteExport(keys)) return;
            exported = true;
        }
        if (exported || !shortcuts.empty()) WriteArchive(exported, shortcuts);
    }

private:
    void Fail(const std::wstring& problem) {
        if (outcome.complete) outcome.problem = problem;
        outcome.complete = false;
    }

    bool WriteExport(const CSortStringArray& keys) {
        HANDLE file = CreateNewFile(exportPath);
        if (file == INVALID_HANDLE_VALUE) {
            Fail(L"The export file could not be created.");
            return false;
        }
        CNtRegistry registry;
        registry.StartExportFile(file);
        unsigned long omissions = 0;
        for (const std::wstring& keyPath : keys) {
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
            omissions += registry.ExportOmissions();
            if (registry.ExportWriteFailed()) break;
        }
        registry.FlushExport();
        if (!CloseHandle(file) || registry.ExportWriteFailed()) Fail(L"Writing the export file failed.");
        if (omissions) Fail(L"Some keys or values could not be written to the export file.");
        return true;
    }

    void WriteArchive(bool exported, const ResultList& shortcuts) {
        BackupArchiveWriter archive;
        if (!archive.Create(outcome.archivePath)) {
            Fail(L"The backup archive could not be created.");
            return;
        }
        bool exportAdded = exported && archive.AddFile(exportPath, exportName, time);
        if (exported && !exportAdded) Fail(L"The export file could not be stored in the archive.");
        if (!shortcuts.empty()) AddShortcuts(archive, shortcuts);
        if (!archive.Close()) Fail(L"The backup archive could not be completed.");
        if (exportAdded) {
            if (ArchiveHolds(outcome.archivePath, exportName, FileSize(exportPath)))
                DeleteFileW(exportPath.c_str());
            else
                Fail(L"The backup archive does not give back the export file.");
        }
    }

    void AddShortcuts(BackupArchiveWriter& archive, const ResultList& shortcuts) {
        if (FileExists(shortcutListPath)) DeleteFileW(shortcutListPath.c_str());
        HANDLE list = CreateNewFile(shortcutListPath);
        std::wstring text = L"\xFEFF";
        for (const ScanResult& finding : shortcuts) {
            text += finding.keyPath + L"\n";
            NormalizedPath normalized = finding.keyPath;
            bool there = FileExists(finding.keyPath);
            if (!archive.AddFile(finding.keyPath, FileNamePart(normalized), time) && there)
                Fail(L"A shortcut file could not be stored in the archive.");
        }
        DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t)), written = 0;
        bool listOk =
            list != INVALID_HANDLE_VALUE && WriteFile(list, text.data(), bytes, &written, nullptr) && written == bytes;
        if (list != INVALID_HANDLE_VALUE) CloseHandle(list);
        if (!listOk || !archive.AddFile(shortcutListPath, L"ShortCuts.txt", time))
            Fail(L"The shortcut list could not be stored in the archive.");
        DeleteFileW(shortcutListPath.c_str());
    }

    SYSTEMTIME time;
    BackupOutcome& outcome;
    std::wstring exportName, exportPath, shortcutListPath;
};

}  // namespace

BackupOutcome RunBackupAt(IBackupView& view, const SYSTEMTIME& localTime) {
    view.SetStatus(L"Creating backup...");
    BackupOutcome outcome;
    BackupRun(localTime, outcome).Run();
    view.SetStatus(L"Finished backup.");
    return outcome;
}

BackupOutcome RunBackup(IBackupView& view) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return RunBackupAt(view, now);
}
