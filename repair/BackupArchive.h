// ZIP archives of backups: writing members from files, and reading them back
// for a restore.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class BackupArchiveWriter {
public:
    BackupArchiveWriter() {}
    ~BackupArchiveWriter() { Close(); }
    BackupArchiveWriter(const BackupArchiveWriter&) = delete;
    BackupArchiveWriter& operator=(const BackupArchiveWriter&) = delete;

    bool Create(const std::wstring& path);
    // Deflated copy of the file under the member name (stored as UTF-8); true
    // when the whole file went in.
    bool AddFile(const std::wstring& filePath, const std::wstring& memberName, const SYSTEMTIME& time);
    // True when the archive's directory was written.
    bool Close();

private:
    void* zip = nullptr;
};

// Test seam: archives written from now on take only this many more bytes, as
// on a disk that fills up (~0ull: no limit).
void SetArchiveWriteRoomForTesting(unsigned long long bytes);

struct ArchiveMember {
    std::wstring name;
    unsigned long long size = 0;
};

// False when the file is not a readable ZIP archive.
bool ListArchiveMembers(const std::wstring& archivePath, std::vector<ArchiveMember>& members);
// A member name that may be written inside a folder: a plain file name, no
// folder parts, drive, ".." or absolute path.
bool IsPlainMemberName(const std::wstring& name);
// Extracts every plain member into the folder (with trailing backslash) and
// lists the paths written, in archive order; other members are skipped.
// False when the archive cannot be read or a member could not be written.
bool ExtractArchive(const std::wstring& archivePath, const std::wstring& folder, std::vector<std::wstring>& written);
