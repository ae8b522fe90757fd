/*
 * Creates a temporary file beside the target, lets the caller write through its handle, and ends
 * in Commit or Abandon. The temporary name is kept only while there is a file to move or delete.
 */
#include "base/ReplacingFile.h"

#include "base/FilePath.h"

bool ReplacingFile::Create(const std::wstring& targetPath) {
    Abandon();
    target = targetPath;
    // A name of its own for each try: a file left by another writer is never reused.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[48];
        // In process 1234 the first try for list.txt is list.txt.1234-0.tmp, the next
        // list.txt.1234-1.tmp.
        wsprintfW(suffix, L".%lu-%u.tmp", GetCurrentProcessId(), attempt);
        temporary = target + suffix;
        file.Reset(CreateFileW(FileApiPath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return true;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    // Forgotten, so that a later Abandon does not delete a file that this object did not create.
    temporary.clear();
    return false;
}

bool ReplacingFile::Commit() {
    if (!file) return false;
    // Closed before the move: the handle shares nothing, so the rename would fail while it is
    // open.
    const bool closed = file.Close();
    if (closed && MoveFileExW(FileApiPath(temporary).c_str(), FileApiPath(target).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        temporary.clear();
        return true;
    }
    Abandon();
    return false;
}

void ReplacingFile::Abandon() {
    file.Reset();
    if (!temporary.empty()) DeleteFileW(FileApiPath(temporary).c_str());
    temporary.clear();
}
