// An older version's settings, ignore list and archives beside the program
// move once into the user's data folder, never over the user's own files.
#include <gtest/gtest.h>
#include <windows.h>

#include "TestSupport.h"
#include "repair/DataFolders.h"
#include "repair/OlderDataMove.h"

namespace {

// A small readable archive: one empty member "a", stored.
const std::string kEmptyZip(
    "\x50\x4b\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x21\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x01\x00\x00\x00\x61\x50\x4b\x01\x02\x14\x03\x14\x00\x00\x00\x00\x00\x00\x00\x21\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00\x00\x00\x61"
    "\x50\x4b\x05\x06\x00\x00\x00\x00\x01\x00\x01\x00\x2f\x00\x00\x00\x1f\x00\x00\x00\x00\x00",
    100);

// GetFileAttributesW answers for folders as well as files, so the same helper checks the archives,
// the Backup folder and the data folder.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Gives at most the first 256 bytes, enough for the short texts compared here. A file that cannot
// be opened gives "<missing>" instead of an empty string, so a failed comparison tells a lost file
// from an emptied one.
std::string Read(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[256];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof(buffer), &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

// The folders of one older installation and of one user, rebuilt for each test that declares it.
// Members are initialised in the order they are declared, so temp has to stay above program and
// data, which call it. Both paths end in a backslash because the tests append file names directly.
struct OlderInstall {
    TempFolder temp;
    std::wstring program = temp.MakeFolder(L"Program Files\\Veltrane") + L"\\";
    std::wstring data = temp.MakeFolder(L"Local\\Veltrane") + L"\\";
    // Four data files and the program itself. Veltrane.exe is the control: it lies in the same
    // folder but is no user data, so a move has to leave it there.
    OlderInstall() {
        temp.MakeFile(L"Program Files\\Veltrane\\Veltrane.exe", "MZ");
        temp.MakeFile(L"Program Files\\Veltrane\\Veltrane.ini", "[Options]\r\nAutoRepair=1\r\n");
        temp.MakeFile(L"Program Files\\Veltrane\\IgnoreList.dat", "old list");
        temp.MakeFile(L"Program Files\\Veltrane\\Backup\\Backup20200101120000.zip", kEmptyZip);
        temp.MakeFile(L"Program Files\\Veltrane\\Backup\\Backup20200102120000.zip", kEmptyZip);
    }
};

TEST(OlderDataMove, MovesEverythingOnceAndSaysWhere) {
    OlderInstall old;
    OlderDataMove move = MoveOlderData(old.program, old.data);
    // Settings, ignore list and two archives make 4; Veltrane.exe is not counted.
    EXPECT_EQ(move.moved.size(), 4u);
    EXPECT_TRUE(move.copied.empty());
    EXPECT_TRUE(move.notMoved.empty());
    for (const wchar_t* name : {L"Veltrane.ini", L"IgnoreList.dat", L"Backup\\Backup20200101120000.zip",
                                L"Backup\\Backup20200102120000.zip"}) {
        EXPECT_FALSE(Exists(old.program + name)) << "left beside the program: " << name;
        EXPECT_TRUE(Exists(old.data + name)) << "not in the data folder: " << name;
    }
    // The message describes the failure: once its last archive has gone, Backup itself has to be
    // removed too.
    EXPECT_FALSE(Exists(old.program + L"Backup")) << "the emptied Backup folder stays";
    EXPECT_TRUE(Exists(old.program + L"Veltrane.exe"));
    EXPECT_EQ(Read(old.data + L"IgnoreList.dat"), "old list");
    // The moved settings keep their options and gain the mark.
    EXPECT_EQ(GetPrivateProfileIntW(L"Options", L"AutoRepair", 0, (old.data + L"Veltrane.ini").c_str()), 1u);
    // The text names the settings and the ignore list but gives the archives as a number, here 2.
    // The whole sentence is compared, so a change of wording has to be made here as well.
    EXPECT_EQ(OlderDataMoveText(old.program, old.data, move),
              L"The settings, the ignore list and 2 backups of an older version of Veltrane were moved from " +
                  old.program + L" to " + old.data + L", where Veltrane keeps each user's own data now.");

    // Once: what appears beside the program later (another copy's files) stays there.
    old.temp.MakeFile(L"Program Files\\Veltrane\\IgnoreList.dat", "later");
    // The data folder already holds an IgnoreList.dat, so a second full pass would meet the same
    // conflict as the next test and report the file as not moved. An empty result and an empty
    // text show that no such pass took place.
    OlderDataMove again = MoveOlderData(old.program, old.data);
    EXPECT_FALSE(again.Any());
    EXPECT_EQ(OlderDataMoveText(old.program, old.data, again), L"");
    EXPECT_EQ(Read(old.data + L"IgnoreList.dat"), "old list");
}

TEST(OlderDataMove, NeverOverwritesTheUsersOwnFiles) {
    OlderInstall old;
    // These two files are in place before the move, so two of the four names collide and two are
    // free.
    old.temp.MakeFile(L"Local\\Veltrane\\IgnoreList.dat", "mine");
    old.temp.MakeFile(L"Local\\Veltrane\\Backup\\Backup20200101120000.zip", "my archive");
    OlderDataMove move = MoveOlderData(old.program, old.data);
    // Each archive is decided by itself: 20200102 moves although 20200101 has to stay. The vectors
    // are compared in order, so settings, ignore list, then archives is part of what is tested.
    EXPECT_EQ(move.moved, (std::vector<std::wstring>{L"Veltrane.ini", L"Backup\\Backup20200102120000.zip"}));
    EXPECT_EQ(move.notMoved, (std::vector<std::wstring>{L"IgnoreList.dat", L"Backup\\Backup20200101120000.zip"}));
    EXPECT_EQ(Read(old.data + L"IgnoreList.dat"), "mine");
    EXPECT_EQ(Read(old.data + L"Backup\\Backup20200101120000.zip"), "my archive");
    EXPECT_EQ(Read(old.program + L"IgnoreList.dat"), "old list") << "the older file is kept, not lost";
    // The archive that was not moved also keeps the old Backup folder from being empty.
    EXPECT_TRUE(Exists(old.program + L"Backup\\Backup20200101120000.zip"));
    const std::wstring text = OlderDataMoveText(old.program, old.data, move);
    EXPECT_NE(text.find(L"Left in " + old.program), std::wstring::npos) << text;
    // Files left behind are listed by their path relative to the program folder, joined with a
    // comma and closed with a full stop.
    EXPECT_NE(text.find(L"IgnoreList.dat, Backup\\Backup20200101120000.zip."), std::wstring::npos) << text;
}

TEST(OlderDataMove, AFileThatCannotBeRemovedIsCopied) {
    OlderInstall old;
    // Held open without delete sharing, as a file below Program Files that the
    // user may read but not remove.
    HANDLE held = CreateFileW((old.program + L"IgnoreList.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // FILE_SHARE_READ lets the move read the list, but without FILE_SHARE_DELETE Windows refuses
    // to delete or rename it while this handle is open. That leaves copying as the way to bring it
    // over.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    OlderDataMove move = MoveOlderData(old.program, old.data);
    // Closed only after the move, since the handle is what causes the case under test, and before
    // the end of the test, since it would also block deleting the temporary file.
    CloseHandle(held);
    EXPECT_EQ(move.copied, std::vector<std::wstring>{L"IgnoreList.dat"});
    EXPECT_EQ(Read(old.data + L"IgnoreList.dat"), "old list");
    const std::wstring text = OlderDataMoveText(old.program, old.data, move);
    EXPECT_NE(text.find(L"Copies of the ignore list stay in " + old.program), std::wstring::npos) << text;
}

TEST(OlderDataMove, NothingToDoForOneFolderOrNoData) {
    OlderInstall old;
    // Three cases without work: source and target are the same folder, there is no target, and the
    // source holds no older files.
    EXPECT_FALSE(MoveOlderData(old.program, old.program).Any());
    EXPECT_FALSE(MoveOlderData(old.program, L"").Any());
    TempFolder empty;
    EXPECT_FALSE(MoveOlderData(empty.Path(), old.data).Any());
    // Checked after all the calls: neither the move onto itself nor the one without a target may
    // cost the user the settings.
    EXPECT_TRUE(Exists(old.program + L"Veltrane.ini"));
}

TEST(UserDataFolder, IsMadeOnFirstUse) {
    TempFolder temp;
    // The folder is given without a closing backslash, while the answers below carry one. Setting
    // it creates nothing; the folder appears with the first call of MadeUserDataFolder.
    SetDataFoldersForTesting(temp.Path(L"Veltrane"), L"");
    EXPECT_FALSE(Exists(temp.Path(L"Veltrane")));
    EXPECT_EQ(MadeUserDataFolder(), temp.Path(L"Veltrane\\"));
    EXPECT_TRUE(Exists(temp.Path(L"Veltrane")));
    EXPECT_EQ(MadeUserDataFolder(), temp.Path(L"Veltrane\\")) << "an existing folder is used";
    // The override outlives this test unless it is cleared, and would then point later callers at
    // a temporary folder. Empty texts bring back the system's folder.
    SetDataFoldersForTesting(L"", L"");
    // The system's: the profile's local application data.
    const std::wstring real = UserDataFolder();
    EXPECT_GT(real.size(), 10u);
    // "Veltrane" and the backslash are 9 characters, so this compares the last folder name of the
    // path.
    EXPECT_EQ(real.substr(real.size() - 9), L"Veltrane\\");
}

}  // namespace
