/*
 * Reads and writes the backup's zip files through minizip, using its Win32 file functions for wide
 * paths. A reader is opened, then listed, and only then can members be taken out by their index in
 * that list; Extract and Read share CopyMember and differ in the sink that receives the bytes. A
 * writer is created, given files or byte strings, and closed, and an attached seal sees the same
 * names and contents as the archive. ListArchiveMembers and ExtractArchive open the archive for
 * themselves, and every pass over a directory goes through WalkMembers.
 */
#include "repair/BackupArchive.h"

#include "base/OwnedHandle.h"
#include "base/Utf8Text.h"
#include "repair/BackupSeal.h"
#include "scan/PathUtil.h"

// clang-format off
#include <minizip/unzip.h>
#include <minizip/zip.h>
#ifndef OF
#define OF(args) args
#endif
#include <minizip/iowin32.h>
// clang-format on

#include <atomic>
#include <new>

namespace {

const unsigned long long kNoLimit = ~0ull;
// One allowance for the whole process, shared by the writers; kNoLimit switches the counting off.
std::atomic<unsigned long long> writeRoom{kNoLimit};
// Set by Create before it opens an archive, since RoomLimitedWrite passes its data on through it.
write_file_func systemWrite = nullptr;

// Writes as the system does until the room set by the test seam is used up,
// then as a full disk does: short.
uLong ZCALLBACK RoomLimitedWrite(voidpf opaque, voidpf stream, const void* buf, uLong size) {
    unsigned long long room = writeRoom.load();
    if (room != kNoLimit) {
        // With 10 bytes of room a write of 25 is cut to 10 and the next one returns 0. minizip
        // takes a count below the one it asked for as an error.
        if (size > room) size = static_cast<uLong>(room);
        writeRoom -= size;
    }
    return size ? systemWrite(opaque, stream, buf, size) : 0;
}

// In the zip format this flag bit marks a member name as UTF-8; it is set when writing and tested
// when reading.
const uLong kUtf8NameFlag = 1 << 11;
const DWORD kCopyBlock = 1 << 16;

std::wstring FromArchiveName(const char* name, bool utf8) {
    // Names without the flag are taken to be in the system's OEM code page, as older zip tools
    // write them.
    UINT codePage = utf8 ? CP_UTF8 : CP_OEMCP;
    int n = MultiByteToWideChar(codePage, 0, name, -1, nullptr, 0);
    // The count includes the terminator, so "ab" gives 3 and the resize below brings it to 2. A
    // name that cannot be converted becomes empty, which IsPlainMemberName refuses.
    std::wstring out(n > 0 ? n : 1, L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, name, -1, &out[0], n);
    out.resize(wcslen(out.c_str()));
    return out;
}

// The current member's directory entry and its name, whatever its length:
// the name's size is asked first, since minizip leaves a name that does not
// fit its buffer cut off and unterminated.
bool CurrentMember(unzFile unz, unz_file_info64& info, std::wstring& name) {
    if (unzGetCurrentFileInfo64(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    std::vector<char> raw(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(unz, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    raw[info.size_filename] = '\0';
    name = FromArchiveName(raw.data(), (info.flag & kUtf8NameFlag) != 0);
    return true;
}

// How a walk of the archive's directory ended.
enum WalkEnd {
    kAllMembers,        // every member was handed over
    kDirectoryBroken,   // the directory broke off between two members
    kMemberUnreadable,  // a member's own entry could not be read
};

// Hands each member's directory entry and name to each, in archive order.
template <class Each>
WalkEnd WalkMembers(unzFile unz, Each each) {
    int status = unzGoToFirstFile(unz);
    for (; status == UNZ_OK; status = unzGoToNextFile(unz)) {
        unz_file_info64 info;
        std::wstring name;
        if (!CurrentMember(unz, info, name)) return kMemberUnreadable;
        each(info, name);
    }
    // Only minizip's own end-of-list status means that the walk was complete; any other status
    // that stops the loop is a break.
    return status == UNZ_END_OF_LIST_OF_FILE ? kAllMembers : kDirectoryBroken;
}

unzFile OpenForReading(const std::wstring& path) {
    zlib_filefunc64_def io;
    fill_win32_filefunc64W(&io);
    return unzOpen2_64(FileApiPath(path).c_str(), &io);
}

unsigned long long SystemFreeSpace(const std::wstring& folder) {
    ULARGE_INTEGER available = {};
    // Unknown free space refuses nothing: a full drive still fails the write.
    if (!GetDiskFreeSpaceExW(FileApiPath(folder).c_str(), &available, nullptr, nullptr)) return ~0ull;
    return available.QuadPart;
}

}  // namespace

// Held in a pointer so that another source of the figure can be put in; FileSink asks through it
// before creating a file.
unsigned long long (*FreeSpaceOf)(const std::wstring& folder) = SystemFreeSpace;

bool BackupArchiveReader::Open(const std::wstring& path) {
    // Lets go of an archive opened earlier, along with its positions, which mean nothing in
    // another file.
    Close();
    unz = OpenForReading(path);
    return unz != nullptr;
}

void BackupArchiveReader::Close() {
    if (unz) unzClose(static_cast<unzFile>(unz));
    unz = nullptr;
    positions.clear();
}

bool BackupArchiveReader::List(std::vector<ArchiveMember>& members) {
    members.clear();
    positions.clear();
    if (!unz) return false;
    unzFile zip = static_cast<unzFile>(unz);
    // Both lists grow together, so an index into members is also the index into positions. After a
    // broken walk they hold what was read so far, but the result is false.
    return WalkMembers(zip, [&](const unz_file_info64& info, const std::wstring& name) {
               members.push_back({name, info.uncompressed_size});
               positions.push_back(unzGetOffset64(zip));
           }) == kAllMembers;
}

BackupArchiveReader::ExtractResult BackupArchiveReader::CopyMember(size_t index, unsigned long long largest,
                                                                   MemberSink& sink) {
    unzFile zip = static_cast<unzFile>(unz);
    unz_file_info64 info;
    // The index is valid only after List has run; before that positions is empty and every index
    // ends here.
    if (!zip || index >= positions.size() || unzSetOffset64(zip, positions[index]) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return kDamaged;
    // The stated size is refused before the sink is touched, so a member over the limit creates no
    // file and reserves no memory.
    if (info.uncompressed_size > largest) return kTooLarge;
    // The reader never hands out more than the stated size, so checking it
    // here bounds what the sink takes.
    ExtractResult result = sink.Begin(info.uncompressed_size);
    // End is not called after a refused Begin, so a sink must leave nothing to undo when it
    // refuses. After a Begin that succeeds, each way out passes through End once.
    if (result != kExtracted) return result;
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        sink.End(kDamaged);
        return kDamaged;
    }
    std::vector<char> block(kCopyBlock);
    int got = 0;
    while ((got = unzReadCurrentFile(zip, block.data(), kCopyBlock)) > 0) {
        result = sink.Put(block.data(), got);
        if (result != kExtracted) break;
    }
    // A negative count is a read error. A failure reported by the sink is kept, since it came
    // first.
    if (result == kExtracted && got < 0) result = kDamaged;
    // A bad checksum shows only when the member is closed.
    if (unzCloseCurrentFile(zip) != UNZ_OK && result == kExtracted) result = kDamaged;
    // The sink has the last word: closing its file can still turn success into failure.
    return sink.End(result);
}

namespace {

// Writes a member to a new file, deleted again when anything fails.
class FileSink : public BackupArchiveReader::MemberSink {
public:
    explicit FileSink(const std::wstring& target) : target(target), path(FileApiPath(target)) {}
    BackupArchiveReader::ExtractResult Begin(unsigned long long size) override {
        // "C:\A\b.reg" gives "C:\A\". Without a backslash npos + 1 wraps to 0 and the folder is
        // empty.
        std::wstring folder = target.substr(0, target.rfind(L'\\') + 1);
        if (size > FreeSpaceOf(folder)) return BackupArchiveReader::kNoRoom;
        // An existing target makes this fail and is left as it was, because CopyMember then skips
        // End and its deletion.
        file.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        return file ? BackupArchiveReader::kExtracted : BackupArchiveReader::kWriteFailed;
    }
    BackupArchiveReader::ExtractResult Put(const char* data, int size) override {
        DWORD put = 0;
        bool written =
            WriteFile(file.Get(), data, static_cast<DWORD>(size), &put, nullptr) && put == static_cast<DWORD>(size);
        return written ? BackupArchiveReader::kExtracted : BackupArchiveReader::kWriteFailed;
    }
    BackupArchiveReader::ExtractResult End(BackupArchiveReader::ExtractResult result) override {
        // Closed before the deletion, which the open handle would block, and checked because a
        // write error may appear only now.
        if (!file.Close() && result == BackupArchiveReader::kExtracted) result = BackupArchiveReader::kWriteFailed;
        if (result != BackupArchiveReader::kExtracted) DeleteFileW(path.c_str());
        return result;
    }

private:
    std::wstring target, path;
    OwnedHandle file;
};

// Reads a member into memory, left empty when anything fails.
class MemorySink : public BackupArchiveReader::MemberSink {
public:
    // Cleared here too, so that a member refused before Begin also leaves the vector empty.
    explicit MemorySink(std::vector<unsigned char>& bytes) : bytes(bytes) { bytes.clear(); }
    BackupArchiveReader::ExtractResult Begin(unsigned long long size) override {
        try {
            // Takes the whole size up front, so a lack of memory shows before any unpacking.
            bytes.reserve(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            return BackupArchiveReader::kWriteFailed;
        }
        return BackupArchiveReader::kExtracted;
    }
    BackupArchiveReader::ExtractResult Put(const char* data, int size) override {
        try {
            bytes.insert(bytes.end(), data, data + size);
        } catch (const std::bad_alloc&) {
            return BackupArchiveReader::kWriteFailed;
        }
        return BackupArchiveReader::kExtracted;
    }
    BackupArchiveReader::ExtractResult End(BackupArchiveReader::ExtractResult result) override {
        // Swapping with an empty vector gives the memory back; clear() would keep it reserved.
        if (result != BackupArchiveReader::kExtracted) std::vector<unsigned char>().swap(bytes);
        return result;
    }

private:
    std::vector<unsigned char>& bytes;
};

}  // namespace

BackupArchiveReader::ExtractResult BackupArchiveReader::Extract(size_t index, const std::wstring& target,
                                                                unsigned long long largest) {
    FileSink sink(target);
    return CopyMember(index, largest, sink);
}

BackupArchiveReader::ExtractResult BackupArchiveReader::Read(size_t index, std::vector<unsigned char>& bytes,
                                                             unsigned long long largest) {
    MemorySink sink(bytes);
    return CopyMember(index, largest, sink);
}

void SetArchiveWriteRoomForTesting(unsigned long long bytes) { writeRoom = bytes; }

bool BackupArchiveWriter::Create(const std::wstring& path) {
    Close();
    zlib_filefunc64_def io;
    fill_win32_filefunc64W(&io);
    // The system's function is saved before the limited one takes its place in the table that
    // minizip gets.
    systemWrite = io.zwrite_file;
    io.zwrite_file = RoomLimitedWrite;
    // Starts the file afresh even if it exists, which is how the empty file that holds a backup's
    // name gets its content.
    zip = zipOpen2_64(FileApiPath(path).c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    return zip != nullptr;
}

namespace {

bool OpenMember(void* zip, const std::wstring& memberName, const SYSTEMTIME& time, bool large) {
    zip_fileinfo info = {};
    info.tmz_date.tm_sec = time.wSecond;
    info.tmz_date.tm_min = time.wMinute;
    info.tmz_date.tm_hour = time.wHour;
    info.tmz_date.tm_mday = time.wDay;
    // minizip counts months from 0, so March, 3 in SYSTEMTIME, becomes 2; the year goes in whole.
    info.tmz_date.tm_mon = time.wMonth - 1;
    info.tmz_date.tm_year = time.wYear;
    std::string name = Utf8(memberName);
    // Negative window bits ask for raw deflate data, without the zlib header that a zip member
    // must not have.
    return zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                   0, kUtf8NameFlag, large) == ZIP_OK;
}

}  // namespace

bool BackupArchiveWriter::AddFile(const std::wstring& filePath, const std::wstring& memberName,
                                  const SYSTEMTIME& time) {
    if (!zip) return false;
    // Other readers are let in but no writers, so the content cannot change while it is copied.
    const OwnedHandle file(CreateFileW(FileApiPath(filePath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size = {};
    GetFileSizeEx(file.Get(), &size);
    // Plain zip size fields end at 4294967295, so from there on the member needs the 64-bit form.
    // That has to be settled when the member is opened, before its data is written.
    bool ok = OpenMember(zip, memberName, time, size.QuadPart >= 0xffffffffLL);
    if (ok) {
        if (seal) seal->BeginMember(memberName);
        std::vector<char> block(kCopyBlock);
        DWORD got = 0;
        while (ok && ReadFile(file.Get(), block.data(), kCopyBlock, &got, nullptr) && got > 0) {
            ok = zipWriteInFileInZip(zip, block.data(), got) == ZIP_OK;
            // The seal takes the bytes as read from the file, not as compressed.
            if (seal) seal->Add(block.data(), got);
        }
        if (seal) seal->EndMember();
        LARGE_INTEGER at = {}, zero = {};
        // A failed read ends the loop just as the end of the file does. Moving by zero returns the
        // position reached: stopping at 65536 of 100000 bytes differs from the size, and the
        // member counts as failed.
        SetFilePointerEx(file.Get(), zero, &at, FILE_CURRENT);
        ok = ok && at.QuadPart == size.QuadPart;
        // The close stands first in the condition so that it runs even after a failure; otherwise
        // the member would stay open.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    return ok;
}

bool BackupArchiveWriter::AddBytes(const std::string& bytes, const std::wstring& memberName, const SYSTEMTIME& time) {
    if (!zip || !OpenMember(zip, memberName, time, false)) return false;
    // Empty content skips the write but still makes a member, and its name still goes into the
    // seal.
    bool ok = bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    if (seal) {
        seal->BeginMember(memberName);
        seal->Add(bytes.data(), bytes.size());
        seal->EndMember();
    }
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

bool BackupArchiveWriter::Close() {
    if (!zip) return false;
    // This writes the zip's central directory, without which the members cannot be listed, so an
    // archive is finished only when this succeeds.
    bool ok = zipClose(zip, nullptr) == ZIP_OK;
    // Cleared on failure too, so the handle is not used again; a second Close just returns false.
    zip = nullptr;
    return ok;
}

bool ListArchiveMembers(const std::wstring& archivePath, std::vector<ArchiveMember>& members) {
    unzFile unz = OpenForReading(archivePath);
    if (!unz) return false;
    // A directory that breaks off lists the members before the break.
    const WalkEnd end = WalkMembers(unz, [&](const unz_file_info64& info, const std::wstring& name) {
        // Entries are added to whatever the caller's vector already holds.
        members.push_back({name, info.uncompressed_size});
    });
    unzClose(unz);
    return end != kMemberUnreadable;
}

bool IsPlainMemberName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    // Refuses names that would lead out of the target folder, such as "..\x" or "C:x", and with
    // them members in subfolders such as "a/b".
    return name.find_first_of(L"\\/:") == std::wstring::npos;
}

bool ExtractArchive(const std::wstring& archivePath, const std::wstring& folder, std::vector<std::wstring>& written) {
    unzFile unz = OpenForReading(archivePath);
    if (!unz) return false;
    bool ok = true;
    std::vector<char> block(kCopyBlock);
    const WalkEnd end = WalkMembers(unz, [&](const unz_file_info64&, const std::wstring& name) {
        // The member is passed over without making the result false. The folder must end in a
        // backslash, since the name is simply appended to it.
        if (!IsPlainMemberName(name)) return;
        std::wstring target = folder + name;
        if (unzOpenCurrentFile(unz) != UNZ_OK) {
            ok = false;
            return;
        }
        // Replaces a file of the same name, unlike FileSink, which refuses one.
        OwnedHandle file(CreateFileW(FileApiPath(target).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        bool fileOk = file.Valid();
        int got = 0;
        while (fileOk && (got = unzReadCurrentFile(unz, block.data(), kCopyBlock)) > 0) {
            DWORD put = 0;
            fileOk = WriteFile(file.Get(), block.data(), got, &put, nullptr) && put == static_cast<DWORD>(got);
        }
        // Only a count of 0 means that the member was read to its end; a negative one is a read
        // error.
        fileOk = fileOk && got == 0;
        // A bad checksum shows only when the member is closed.
        fileOk = unzCloseCurrentFile(unz) == UNZ_OK && fileOk;
        file.Reset();
        // One bad member does not stop the walk: the others are still written, and only complete
        // files are reported in written.
        if (fileOk)
            written.push_back(target);
        else
            ok = false;
    });
    unzClose(unz);
    return ok && end != kMemberUnreadable;
}
