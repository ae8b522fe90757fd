// ZIP archives of backups: writing members from files, and reading them back
// for a restore.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class SealHmac;

struct ArchiveMember {
    std::wstring name;
    unsigned long long size = 0;  // as the archive states it
};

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
    // A small member made from bytes in memory; true when it went in whole.
    bool AddBytes(const std::string& bytes, const std::wstring& memberName, const SYSTEMTIME& time);
    // True when the archive's directory was written.
    bool Close();
    // Members added from now on are also given to the HMAC (nullptr: no
    // longer), each as it goes into the archive.
    void SealWith(SealHmac* hmac) { seal = hmac; }

private:
    void* zip = nullptr;
    SealHmac* seal = nullptr;
};

// Reads an archive member by member, in archive order.
class BackupArchiveReader {
public:
    enum ExtractResult {
        kExtracted,
        kTooLarge,     // its stated size is above the limit given
        kNoRoom,       // its stated size is above the free space of the target's drive
        kDamaged,      // a read error, or data that does not match its checksum
        kWriteFailed,  // the target could not be created or written
    };

    BackupArchiveReader() {}
    ~BackupArchiveReader() { Close(); }
    BackupArchiveReader(const BackupArchiveReader&) = delete;
    BackupArchiveReader& operator=(const BackupArchiveReader&) = delete;

    // False when the file is not a readable ZIP archive.
    bool Open(const std::wstring& path);
    void Close();
    // Every member of the archive; false when its directory breaks off.
    bool List(std::vector<ArchiveMember>& members);
    // Writes member number index (archive order) to target, a new file, after
    // checking its stated size against largest and the free space. What was
    // written of a member that failed is deleted again.
    ExtractResult Extract(size_t index, const std::wstring& target, unsigned long long largest);
    // Reads member number index into bytes, after checking its stated size
    // against largest: no file is written (the temporary folder may be gone).
    // kWriteFailed when the memory cannot be had.
    ExtractResult Read(size_t index, std::vector<unsigned char>& bytes, unsigned long long largest);

    // Where a member's bytes go: Begin with its stated size, Put each block,
    // End with the outcome so far (and returns the final one).
    class MemberSink {
    public:
        virtual ~MemberSink() {}
        virtual ExtractResult Begin(unsigned long long size) = 0;
        virtual ExtractResult Put(const char* data, int size) = 0;
        virtual ExtractResult End(ExtractResult result) = 0;
    };
    // Hands member number index to the sink block by block.
    ExtractResult Stream(size_t index, MemberSink& sink, unsigned long long largest) {
        return CopyMember(index, largest, sink);
    }

private:
    ExtractResult CopyMember(size_t index, unsigned long long largest, MemberSink& sink);

    void* unz = nullptr;
    std::vector<unsigned long long> positions;  // of each listed member's directory entry, its number
};

// Test seam: archives written from now on take only this many more bytes, as
// on a disk that fills up (~0ull: no limit).
void SetArchiveWriteRoomForTesting(unsigned long long bytes);

// Bytes free to this user on the drive that holds the folder; a test may
// replace the function.
extern unsigned long long (*FreeSpaceOf)(const std::wstring& folder);

// False when the file is not a readable ZIP archive.
bool ListArchiveMembers(const std::wstring& archivePath, std::vector<ArchiveMember>& members);
// A member name that may be written inside a folder: a plain file name, no
// folder parts, drive, ".." or absolute path.
bool IsPlainMemberName(const std::wstring& name);
// Extracts every plain member into the folder (with trailing backslash) and
// lists the paths written, in archive order; other members are skipped.
// False when the archive cannot be read or a member could not be written.
bool ExtractArchive(const std::wstring& archivePath, const std::wstring& folder, std::vector<std::wstring>& written);
