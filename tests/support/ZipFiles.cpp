/*
 * Writes small archives with minizip and reads archives back through the backup reader. WriteZip
 * lets minizip compress and compute the checksums, while WriteRawZip passes bytes, size and
 * checksum through unchanged, so they need not agree. Both start from CreateZip and report success
 * only if the final close succeeds.
 */
#include "ZipFiles.h"

#include <windows.h>

#include "TestSupport.h"
#include "minizip/zip.h"
// Needs the zlib declarations above.
#include "minizip/iowin32.h"
#include "repair/BackupArchive.h"

namespace {

zipFile CreateZip(const std::wstring& path) {
    zlib_filefunc64_def io;
    // Selects the Win32 file functions that take wide paths, which is why path can be passed on as
    // it is.
    fill_win32_filefunc64W(&io);
    return zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
}

}  // namespace

bool WriteZip(const std::wstring& path, const Members& members) {
    zipFile zip = CreateZip(path);
    if (!zip) return false;
    for (const auto& m : members) {
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip(zip, m.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6) !=
            ZIP_OK) {
            zipClose(zip, nullptr);
            return false;
        }
        zipWriteInFileInZip(zip, m.second.data(), static_cast<unsigned>(m.second.size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

bool WriteRawZip(const std::wstring& path, const std::string& name, const std::string& stored,
                 unsigned long long statedSize, unsigned long crc) {
    zipFile zip = CreateZip(path);
    if (!zip) return false;
    zip_fileinfo info = {};
    // Raw mode stores the bytes untouched and takes size and checksum from the closing call. From
    // 0xffffffff on, a size no longer fits the 32-bit field, so the zip64 form is requested.
    if (zipOpenNewFileInZip2_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1,
                                statedSize >= 0xffffffffull) != ZIP_OK) {
        zipClose(zip, nullptr);
        return false;
    }
    zipWriteInFileInZip(zip, stored.data(), static_cast<unsigned>(stored.size()));
    zipCloseFileInZipRaw64(zip, statedSize, crc);
    return zipClose(zip, nullptr) == ZIP_OK;
}

Members ReadZip(const std::wstring& path) {
    Members out;
    BackupArchiveReader reader;
    std::vector<ArchiveMember> members;
    if (!reader.Open(path) || !reader.List(members)) return out;
    for (size_t i = 0; i < members.size(); ++i) {
        std::vector<unsigned char> bytes;
        // Read addresses members by their position in the list that List returned.
        reader.Read(i, bytes, ~0ull);
        out.push_back({Narrow(members[i].name), std::string(bytes.begin(), bytes.end())});
    }
    return out;
}
