#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "minizip/zip.h"

// Needs the zlib declarations above.
#include "minizip/iowin32.h"
#include "repair/BackupFolder.h"
#include "repair/RestoreArchive.h"

namespace {

typedef std::vector<std::pair<std::string, std::string>> Members;  // name, bytes

bool WriteZip(const std::wstring& path, const Members& members) {
    zlib_filefunc64_def io;
    fill_win32_filefunc64W(&io);
    zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip) return false;
    for (const auto& m : members) {
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip(zip, m.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6) != ZIP_OK)
            return false;
        zipWriteInFileInZip(zip, m.second.data(), static_cast<unsigned>(m.second.size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

std::string Utf16File(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return bytes;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAll(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string out;
    if (file == INVALID_HANDLE_VALUE) return out;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &n, nullptr) && n) out.append(buffer, n);
    CloseHandle(file);
    return out;
}

TEST(BackupFolderTest, ListsZipFilesAndNamesRows) {
    TempFolder folder;
    std::vector<std::wstring> archives = {L"kept"};
    EXPECT_FALSE(FindBackupArchives(folder.Path(L"Backup\\"), archives));
    EXPECT_EQ(archives.size(), 1u) << "a missing folder leaves the list as it is";

    folder.MakeFile(L"Backup\\Backup20100203090507.zip");
    folder.MakeFile(L"Backup\\Notes.ZIP");
    folder.MakeFile(L"Backup\\Backup20100203090507.zip.bak");
    folder.MakeFile(L"Backup\\readme.txt");
    folder.MakeFolder(L"Backup\\Folder.zip");
    ASSERT_TRUE(FindBackupArchives(folder.Path(L"Backup"), archives));
    std::vector<std::wstring> names;
    for (const std::wstring& a : archives) names.push_back(BackupRowName(a));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Backup20100203090507", L"Notes"}));
    EXPECT_EQ(archives[0].find(folder.Path(L"Backup\\")), 0u);

    EXPECT_EQ(BackupRowName(L"C:\\x\\Backup\\Backup20100203090507.zip"), L"Backup20100203090507");
    EXPECT_EQ(BackupRowDate(L"C:\\x\\Backup\\Backup20100203090507.zip"), L"February 03, 2010 (09:05:07)");
    EXPECT_EQ(BackupRowDate(L"C:\\x\\Notes.ZIP"), L" , Note (::)");
    EXPECT_EQ(ArchiveIndexOfRow(3, 0), 2u);
    EXPECT_EQ(ArchiveIndexOfRow(3, 2), 0u);

    std::wstring gone = folder.Path(L"Backup\\Notes.ZIP");
    EXPECT_TRUE(RemoveBackupFile(gone));
    EXPECT_FALSE(Exists(gone));
    EXPECT_FALSE(RemoveBackupFile(gone));
}

class RestoreTest : public ::testing::Test {
protected:
    std::wstring Program() { return folder.Path(L"Program\\"); }
    std::wstring Archive(const wchar_t* name) { return folder.Path(std::wstring(L"Program\\Backup\\") + name); }
    RegistrySandbox reg;
    TempFolder folder;
};

TEST_F(RestoreTest, ImportsExportsAndPutsShortcutsBack) {
    folder.MakeFolder(L"Program\\Backup");
    reg.Load(
        LR"([HKLM\Software\Kept]
"Listed"="changed"
"Extra"="stays")");
    std::wstring regText =
        L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kept]\r\n\"Listed\"=\"old\"\r\n"
        L"\"Missing\"=\"back\"\r\n\r\n";
    std::wstring first = folder.Path(L"Start\\One\\a.lnk");
    std::wstring second = folder.Path(L"Start\\Two\\a.lnk");
    folder.MakeFolder(L"Start\\One");
    std::wstring list = first + L"\n" + second + L"\n" + folder.Path(L"Start\\Three\\c.lnk") + L"\n";
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    ASSERT_TRUE(WriteZip(archive, {{"Backup20100203090507.reg", Utf16File(regText)},
                                   {"a.lnk", "first link"},
                                   {"a.lnk", "second link"},
                                   {"ShortCuts.txt", Utf16File(list)}}));

    EXPECT_EQ(RestoreArchive(Program(), archive), kRestoreDone);

    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Kept", 0, KEY_READ, &key), ERROR_SUCCESS);
    wchar_t data[64];
    DWORD size = sizeof(data);
    EXPECT_EQ(RegQueryValueExW(key, L"Listed", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, L"old");
    RegCloseKey(key);
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Kept", L"Missing"));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Kept", L"Extra"));
    // Both members carry one name, so the second extraction replaced the
    // first; each line still got a copy, and the missing last folder was made.
    EXPECT_EQ(ReadAll(first), "second link");
    EXPECT_EQ(ReadAll(second), "second link");
    EXPECT_FALSE(Exists(folder.Path(L"Start\\Three\\c.lnk")));
    EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive)));
    EXPECT_TRUE(Exists(archive));
}

TEST_F(RestoreTest, UnsafeMembersAreNotWrittenAnywhere) {
    folder.MakeFolder(L"Program\\Backup");
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    std::wstring regText = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Evil]\r\n\r\n";
    ASSERT_TRUE(WriteZip(archive, {{"..\\escaped.txt", "x"},
                                   {"../../escaped2.txt", "x"},
                                   {"sub/evil.reg", Utf16File(regText)},
                                   {"C:evil.txt", "x"},
                                   {"ok.txt", "fine"}}));
    EXPECT_EQ(RestoreArchive(Program(), archive), kRestoreDone);
    EXPECT_FALSE(Exists(folder.Path(L"Program\\Backup\\escaped.txt")));
    EXPECT_FALSE(Exists(folder.Path(L"Program\\escaped2.txt")));
    EXPECT_FALSE(reg.KeyExists(L"HKLM\\Software\\Evil"));
    EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive)));
}

TEST_F(RestoreTest, ShortcutListIsOnlyUsedWithExtractedShortcuts) {
    folder.MakeFolder(L"Program\\Backup");
    std::wstring target = folder.Path(L"Elsewhere\\victim.txt");
    std::wstring archive = Archive(L"Backup20100101000000.zip");
    // A list without any shortcut member copies nothing.
    ASSERT_TRUE(WriteZip(archive, {{"notes.txt", "data"}, {"ShortCuts.txt", Utf16File(target + L"\n")}}));
    EXPECT_EQ(RestoreArchive(Program(), archive), kRestoreDone);
    EXPECT_FALSE(Exists(target));
}

TEST_F(RestoreTest, MissingArchiveLeavesNoRestoreFolder) {
    folder.MakeFolder(L"Program\\Backup");
    std::wstring archive = Archive(L"Backup20100203090507.zip");
    folder.MakeFile(L"Program\\Backup\\Backup20100203090507\\stale.reg");
    EXPECT_EQ(RestoreArchive(Program(), archive), kRestoreArchiveMissing);
    EXPECT_FALSE(Exists(RestoreFolderOf(Program(), archive)));
    EXPECT_EQ(RestoreFolderOf(Program(), archive), Program() + L"Backup\\Backup20100203090507\\");
}

TEST_F(RestoreTest, DeleteFolderTreeReportsAFolderItCouldNotRemove) {
    folder.MakeFile(L"Tree\\a.txt");
    folder.MakeFile(L"Tree\\Sub\\Deeper\\b.txt");
    EXPECT_TRUE(DeleteFolderTree(folder.Path(L"Tree")));
    EXPECT_FALSE(Exists(folder.Path(L"Tree")));

    std::wstring locked = folder.MakeFile(L"Held\\Sub\\c.txt");
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(DeleteFolderTree(folder.Path(L"Held\\")));
    EXPECT_TRUE(Exists(locked));
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
