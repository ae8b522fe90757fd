/*
 * Moves the settings, the ignore list and the backup archives from the program's folder to the
 * user's data folder, once, and words the result for the user. MoveOne sorts each plain file it
 * finds into moved, copied or notMoved; archives go through it too and are then listed under names
 * that begin with Backup\. OlderDataMoveText builds its sentences from those lists. The mark that
 * stops a second run is kept in the new settings file, so it is written after that file has been
 * moved.
 */
#include "repair/OlderDataMove.h"

#include <windows.h>

#include "repair/BackupFolder.h"
#include "repair/ScanHistory.h"
#include "scan/PathUtil.h"

namespace {

const wchar_t kSettingsName[] = L"Veltrane.ini";
const wchar_t kIgnoreListName[] = L"IgnoreList.dat";
const wchar_t kMovedKey[] = L"Older Data Moved";

// A plain file (no folder, no link that could point anywhere).
bool IsPlainFile(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(FileApiPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Unlike IsPlainFile, this counts a folder or a link of that name too, since either occupies the
// place the file would take.
bool Exists(const std::wstring& path) {
    return GetFileAttributesW(FileApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Both folders must end in a backslash, as the name is simply appended. A file that is missing or
// not plain is passed over without an entry in move, so the user hears nothing of it.
void MoveOne(const std::wstring& from, const std::wstring& to, const std::wstring& name, OlderDataMove& move) {
    if (!IsPlainFile(from + name)) return;
    if (Exists(to + name)) {
        move.notMoved.push_back(name);
        return;
    }
    const std::wstring source = FileApiPath(from + name), target = FileApiPath(to + name);
    // Without MOVEFILE_REPLACE_EXISTING: a file that appeared meanwhile is kept.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
        move.moved.push_back(name);
        return;
    }
    // Moving needs the right to remove the source, copying only to read it, so a copy can still
    // work where the move was refused. TRUE makes CopyFileW fail on an existing target rather than
    // overwrite it.
    if (CopyFileW(source.c_str(), target.c_str(), TRUE)) {
        if (DeleteFileW(source.c_str()))
            move.moved.push_back(name);
        else
            move.copied.push_back(name);
        return;
    }
    move.notMoved.push_back(name);
}

std::wstring Counted(size_t n, const wchar_t* one, const wchar_t* many) {
    return n == 1 ? std::wstring(L"1 ") + one : std::to_wstring(n) + L" " + many;
}

// "the settings, the ignore list and 3 backups"
std::wstring WhatOf(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> parts;
    size_t archives = 0;
    for (const std::wstring& name : names) {
        if (_wcsicmp(name.c_str(), kSettingsName) == 0)
            parts.push_back(L"the settings");
        else if (_wcsicmp(name.c_str(), kIgnoreListName) == 0)
            parts.push_back(L"the ignore list");
        else
            ++archives;
    }
    if (archives) parts.push_back(Counted(archives, L"backup", L"backups"));
    std::wstring text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += i + 1 == parts.size() ? L" and " : L", ";
        text += parts[i];
    }
    return text;
}

}  // namespace

OlderDataMove MoveOlderData(const std::wstring& programFolder, const std::wstring& dataFolder) {
    OlderDataMove move;
    // With one folder for both, each file would meet itself as the target and be reported as not
    // moved.
    if (programFolder.empty() || dataFolder.empty() || _wcsicmp(programFolder.c_str(), dataFolder.c_str()) == 0)
        return move;
    const std::wstring settings = dataFolder + kSettingsName;
    if (!SettingsPathUsable(settings)) return move;
    if (GetPrivateProfileIntW(L"Options", kMovedKey, 0, settings.c_str()) == 1) return move;

    // The settings must move before the mark is written below: writing it creates Veltrane.ini in
    // the data folder if there is none, and MoveOne would then leave the old settings behind.
    MoveOne(programFolder, dataFolder, kSettingsName, move);
    MoveOne(programFolder, dataFolder, kIgnoreListName, move);
    const std::wstring oldBackup = BackupFolderOf(programFolder), newBackup = BackupFolderOf(dataFolder);
    std::vector<std::wstring> archives;
    if (FindBackupArchives(oldBackup, archives) && !archives.empty()) {
        CreateDirectoryW(FileApiPath(newBackup).c_str(), nullptr);
        for (const std::wstring& archive : archives) {
            const std::wstring name = archive.substr(archive.rfind(L'\\') + 1);
            OlderDataMove one;
            MoveOne(oldBackup, newBackup, name, one);
            using List = std::vector<std::wstring> OlderDataMove::*;
            for (List list : {&OlderDataMove::moved, &OlderDataMove::copied, &OlderDataMove::notMoved})
                for (const std::wstring& n : one.*list) (move.*list).push_back(L"Backup\\" + n);
        }
        // Gone only when nothing else was left in it.
        RemoveDirectoryW(FileApiPath(oldBackup).c_str());
    }
    // Once, whatever was found: a start that cannot write here tries again.
    WritePrivateProfileStringW(L"Options", kMovedKey, L"1", settings.c_str());
    return move;
}

std::wstring OlderDataMoveText(const std::wstring& programFolder, const std::wstring& dataFolder,
                               const OlderDataMove& move) {
    std::wstring text;
    std::vector<std::wstring> arrived = move.moved;
    arrived.insert(arrived.end(), move.copied.begin(), move.copied.end());
    if (!arrived.empty()) {
        std::wstring what = WhatOf(arrived);
        // Something has arrived, so WhatOf gave at least one part and there is a first letter to
        // raise: "the settings" becomes "The settings".
        what[0] = towupper(what[0]);
        text = what + L" of an older version of Veltrane " + (arrived.size() == 1 ? L"was" : L"were") +
               L" moved from " + programFolder + L" to " + dataFolder +
               L", where Veltrane keeps each user's own data now.";
    }
    if (!move.copied.empty()) {
        if (!text.empty()) text += L"\r\n";
        text += L"Copies of " + WhatOf(move.copied) + L" stay in " + programFolder +
                L" (you may not remove them there); an administrator can delete them.";
    }
    if (!move.notMoved.empty()) {
        if (!text.empty()) text += L"\r\n";
        text += L"Left in " + programFolder + L" (a file of that name was already in " + dataFolder +
                L" or could not be written): ";
        for (size_t i = 0; i < move.notMoved.size(); ++i) text += (i ? L", " : L"") + move.notMoved[i];
        text += L".";
    }
    return text;
}
