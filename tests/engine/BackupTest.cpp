/*
 * Runs whole backups against a sandboxed registry and a temporary folder, then checks what is left
 * on disk: the archive's name, its members, their exact text and the status messages. A fixture
 * test fills the model's result lists, calls RunBackupAt with a fixed time and reads the result
 * back through helpers that list or unpack the archive. Because the time is fixed, file names are
 * predictable and two runs in one test compete for the same name. The tests without the fixture
 * cover the sorted text list and the rules for archive member names.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RegFiles.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "repair/Backup.h"
#include "repair/BackupArchive.h"
#include "repair/BackupFolder.h"
#include "repair/SortStringArray.h"
#include "scan/PathUtil.h"

namespace {

// Keeps the status texts in the order they came, so a test can compare the whole sequence and
// notice a missing or an extra message.
class StatusLog : public IBackupView {
public:
    void SetStatus(const std::wstring& text) override { texts.push_back(text); }
    std::vector<std::wstring> texts;
};

// The third field of SYSTEMTIME is the day of the week and the fourth the day of the month, so
// this is Wednesday, 3 February 2010, 09:05:07. Zero-padded and joined, it gives the stamp
// 20100203090507 that the expected file names carry.
const SYSTEMTIME kTime = {2010, 2, 3, 3, 9, 5, 7, 0};

// Members are built in the order of their declaration and destroyed in reverse, so the model
// exists before the session that is bound to it and outlives it.
class Backup : public ::testing::Test {
protected:
    Backup() { model.dataFolder = temp.Path(); }

    // Names keep the listing order and repeats stay in, so a comparison also checks the order of
    // members and those that share a name.
    std::vector<std::wstring> Members(const std::wstring& archive) {
        std::vector<ArchiveMember> members;
        ListArchiveMembers(archive, members);
        std::vector<std::wstring> names;
        for (const ArchiveMember& m : members) names.push_back(m.name);
        return names;
    }
    // Lists files and folders alike in the order the system returns them, so a test that expects
    // several names has to sort first. Skipping names that start with a dot drops the entries for
    // the folder itself and its parent. A missing Backup folder gives an empty list, just as an
    // empty one does.
    std::vector<std::wstring> BackupFolder() {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((temp.Path(L"Backup\\*")).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            if (data.cFileName[0] != L'.') names.push_back(data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }
    // The export member, extracted, as text after its byte-order mark.
    std::wstring ExportMember() {
        std::vector<std::wstring> written;
        std::wstring folder = temp.MakeFolder(L"out") + L"\\";
        // Both names are fixed, so this reads the archive without a number suffix even when a test
        // has made a later one, such as _4.
        EXPECT_TRUE(ExtractArchive(temp.Path(L"Backup\\Backup20100203090507.zip"), folder, written));
        std::string bytes = ReadBytesFile(folder + L"Backup20100203090507.reg");
        // The export is UTF-16: two bytes of mark, then two bytes a character, so 2 + 2n bytes
        // give n characters. The size check keeps the subtraction below from wrapping around when
        // the file is missing or empty.
        if (bytes.size() < 2) return L"";
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    }

    RegistrySandbox reg;
    TempFolder temp;
    ScanModel model;
    ScanSession session{model};
    StatusLog log;
};

TEST(SortStringArray, SortsWithoutCaseAndKeepsEachTextOnce) {
    CSortStringArray list;
    for (const wchar_t* t : {L"b", L"A\\x", L"a\\X", L"C", L"a\\x", L"B"}) list.Add(t);
    // Sorting also drops the repeats, and the spelling added first stays: A\x wins over a\X and
    // a\x, and b over B, so six texts become three.
    list.Sort();
    ASSERT_EQ(list.GetSize(), 3u);
    EXPECT_EQ(list[0], L"A\\x");
    EXPECT_EQ(list[1], L"b");
    EXPECT_EQ(list[2], L"C");
}

TEST_F(Backup, ExportsEachKeyOnceAndLeavesOnlyTheArchive) {
    reg.Load(
        LR"([HKLM\Software\Vt\One]
"v"="1"
[HKLM\Software\Vt\Two]
"w"=dword:00000002)");
    model.comResults.push_back(
        MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\Vt\\One", L"v", L"1", L"REGISTRY_ERROR_1"));
    // The same key as the finding before, spelled in another case. It must count once, which is
    // why four findings give three listed keys.
    model.fontResults.push_back(
        MakeFinding(0, L"HKEY_LOCAL_MACHINE\\software\\vt\\one", L"", L"", L"REGISTRY_ERROR_24"));
    model.soundResults.push_back(
        MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Vt\\Two", L"", L"", L"REGISTRY_ERROR_27"));
    // This key is not in the registry. It counts as skipped, and the backup is still complete: 3
    // listed = 2 exported + 1 skipped.
    model.driverResults.push_back(
        MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Vt\\Gone", L"", L"", L"REGISTRY_ERROR_17"));

    BackupOutcome outcome = RunBackupAt(model, log, kTime);
    EXPECT_TRUE(outcome.complete) << Narrow(outcome.problem);
    EXPECT_EQ(outcome.keysListed, 3);
    EXPECT_EQ(outcome.keysExported, 2);
    EXPECT_EQ(outcome.keysSkipped, 1);
    EXPECT_EQ(outcome.stamp, L"20100203090507");
    EXPECT_EQ(log.texts, (std::vector<std::wstring>{L"Creating backup...", L"Finished backup."}));
    EXPECT_EQ(BackupFolder(), (std::vector<std::wstring>{L"Backup20100203090507.zip"}));
    EXPECT_EQ(Members(outcome.archivePath),
              (std::vector<std::wstring>{L"Backup20100203090507.reg", L"Summary.txt", L"Manifest.txt", L"Seal.txt"}));
    // Keys are exported whole: the finding for Two names no value, yet its value w is in the text.
    // One appears a single time, in the spelling of its first finding.
    EXPECT_EQ(ExportMember(),
              L"Windows Registry Editor Version 5.00\r\n\r\n"
              L"[HKEY_LOCAL_MACHINE\\Software\\Vt\\One]\r\n\"v\"=\"1\"\r\n\r\n"
              L"[HKEY_LOCAL_MACHINE\\Software\\Vt\\Two]\r\n\"w\"=dword:00000002\r\n\r\n");
}

// A key that no longer exists is no failure, so the export still becomes a member, holding just
// the header line and the blank line after it.
TEST_F(Backup, OnlyGoneKeysStillGiveAnArchiveWithTheHeader) {
    model.historyResults.push_back(MakeFinding(0, L"HKEY_CURRENT_USER\\Gone", L"", L"", L"REGISTRY_ERROR_11"));
    BackupOutcome outcome = RunBackupAt(model, log, kTime);
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(ExportMember(), L"Windows Registry Editor Version 5.00\r\n\r\n");
}

TEST_F(Backup, NothingFoundMakesNoFiles) {
    BackupOutcome outcome = RunBackupAt(model, log, kTime);
    // Both flags are set together: having nothing to save counts as success, and the status text
    // is the only trace of the run.
    EXPECT_TRUE(outcome.nothingToSave);
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(log.texts, (std::vector<std::wstring>{L"Nothing to back up."}));
    EXPECT_TRUE(BackupFolder().empty());
}

// Two shortcuts with the same file name from different folders become two members with the same
// name. Only the full paths in ShortCuts.txt tell them apart. With no registry finding in the
// model, the archive has no .reg member.
TEST_F(Backup, ShortcutsAreCopiedAndListed) {
    std::wstring first = temp.MakeFile(L"a\\Link.lnk", "one");
    std::wstring second = temp.MakeFile(L"b\\Link.lnk", "two");
    model.shortcutResults.push_back(MakeFinding(0, first, L"", L"", L""));
    model.shortcutResults.push_back(MakeFinding(0, second, L"", L"", L""));
    BackupOutcome outcome = RunBackupAt(model, log, kTime);
    EXPECT_TRUE(outcome.complete) << Narrow(outcome.problem);
    EXPECT_EQ(Members(outcome.archivePath), (std::vector<std::wstring>{L"Link.lnk", L"Link.lnk", L"ShortCuts.txt",
                                                                       L"Summary.txt", L"Manifest.txt", L"Seal.txt"}));
    EXPECT_EQ(BackupFolder(), (std::vector<std::wstring>{L"Backup20100203090507.zip"}));
    std::vector<std::wstring> written;
    std::wstring folder = temp.MakeFolder(L"x") + L"\\";
    ExtractArchive(outcome.archivePath, folder, written);
    std::string list = ReadBytesFile(folder + L"ShortCuts.txt");
    // The list is compared byte for byte: UTF-16 with a mark, one full path a line in the order of
    // the findings, each ended by a line feed alone, unlike the export with its carriage returns.
    std::wstring expected = L"\xFEFF" + first + L"\n" + second + L"\n";
    EXPECT_EQ(list, std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2));
}

TEST_F(Backup, TakenNamesAreNeverReplaced) {
    reg.Load(
        LR"([HKCU\Software\Vt]
"v"="first")");
    model.comResults.push_back(MakeFinding(0, L"HKEY_CURRENT_USER\\Software\\Vt", L"", L"", L"REGISTRY_ERROR_1"));
    BackupOutcome first = RunBackupAt(model, log, kTime);
    ASSERT_TRUE(first.complete) << Narrow(first.problem);
    std::string firstBytes = ReadBytesFile(first.archivePath);

    // The same second again, with a file and a folder holding the next names.
    reg.Load(
        LR"([HKCU\Software\Vt]
"v"="second")");
    // The plain name is held by the first archive, _2 by a file and _3 by a folder that has the
    // export's extension. A name is free only if neither its .zip nor its .reg form is taken, so
    // the second backup must end up with _4.
    temp.MakeFile(L"Backup\\Backup20100203090507_2.zip", "someone else's");
    temp.MakeFolder(L"Backup\\Backup20100203090507_3.reg");
    BackupOutcome second = RunBackupAt(model, log, kTime);
    ASSERT_TRUE(second.complete) << Narrow(second.problem);
    EXPECT_EQ(second.archivePath, temp.Path(L"Backup\\Backup20100203090507_4.zip"));
    EXPECT_EQ(Members(second.archivePath),
              (std::vector<std::wstring>{L"Backup20100203090507_4.reg", L"Summary.txt", L"Manifest.txt",
                                         L"Seal.txt"}));
    EXPECT_EQ(ReadBytesFile(first.archivePath), firstBytes);
    EXPECT_EQ(ReadBytesFile(temp.Path(L"Backup\\Backup20100203090507_2.zip")), "someone else's");
    // Sorted because the folder listing promises no order. The list also shows that neither run
    // left its own .reg file beside its archive.
    std::vector<std::wstring> folder = BackupFolder();
    std::sort(folder.begin(), folder.end());
    EXPECT_EQ(folder, (std::vector<std::wstring>{L"Backup20100203090507.zip", L"Backup20100203090507_2.zip",
                                                 L"Backup20100203090507_3.reg", L"Backup20100203090507_4.zip"}));
    EXPECT_NE(ExportMember().find(L"\"v\"=\"first\""), std::wstring::npos) << "the first archive keeps its keys";
    // The row name keeps the number suffix while the date ignores it, so both archives of that
    // second show the same time.
    for (std::wstring name : {L"Backup20100203090507", L"Backup20100203090507_4"}) {
        EXPECT_EQ(BackupRowName(temp.Path(L"Backup\\" + name + L".zip")), name);
        EXPECT_EQ(BackupRowDate(temp.Path(L"Backup\\" + name + L".zip")), L"February 03, 2010 (09:05:07)");
    }
}

// Whatever stops a backup part-way, it takes back every file it made.
TEST_F(Backup, FailedBackupLeavesNoFile) {
    reg.Load(
        LR"([HKCU\Software\Vt]
"v"="1")");
    std::wstring link = temp.MakeFile(L"links\\Link.lnk", std::string(5000, 'l'));
    model.comResults = {MakeFinding(0, L"HKEY_CURRENT_USER\\Software\\Vt", L"", L"", L"REGISTRY_ERROR_1")};
    model.shortcutResults = {MakeFinding(0, link, L"", L"", L"")};
    // An undisturbed run first, to learn the archive's full size for the limits below. The archive
    // is then deleted, so that the folder is empty and the plain name is free for each case.
    BackupOutcome whole = RunBackupAt(model, log, kTime);
    ASSERT_TRUE(whole.complete) << Narrow(whole.problem);
    long long size = static_cast<long long>(ReadBytesFile(whole.archivePath).size());
    DeleteFileW(whole.archivePath.c_str());

    struct Case {
        const char* what;
        long long archiveRoom;  // bytes the disk takes of the archive; 0: all
        bool lockShortcut;
        bool unwritableName;
    } cases[] = {
        {"the disk fills up while the members are written", size / 3, false, false},
        {"the disk fills up as the archive's directory is written", size - 10, false, false},
        {"a shortcut file cannot be read", 0, true, false},
        {"a value name that an export file cannot hold", 0, false, true},
    };
    // Each case sets both result lists anew and puts one obstacle in the way. The obstacle is
    // removed before the checks, so the next case meets only its own. The backup after the loop
    // uses the findings of the last round, so it also needs a failed run to leave them in the
    // model.
    for (const Case& c : cases) {
        model.comResults = {MakeFinding(0, L"HKEY_CURRENT_USER\\Software\\Vt", L"", L"", L"REGISTRY_ERROR_1")};
        model.shortcutResults = {MakeFinding(0, link, L"", L"", L"")};
        // A share mode of 0 keeps the file from being opened a second time until this handle is
        // closed, so the backup cannot read the shortcut.
        HANDLE locked = c.lockShortcut ? CreateFileW(link.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                       : INVALID_HANDLE_VALUE;
        HKEY key = nullptr;
        if (c.unwritableName) {
            RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vt", 0, KEY_SET_VALUE, &key);
            // Four bytes are the letter x and its terminating null at two bytes each. The line
            // break in the value's name is what the export cannot hold.
            RegSetValueExW(key, L"two\nlines", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
        }
        // Zero in the table stands for no limit and is turned into the largest number here, since
        // a room of 0 passed on would mean something else.
        SetArchiveWriteRoomForTesting(c.archiveRoom ? c.archiveRoom : ~0ull);
        // The undisturbed run and the earlier cases have logged too. Without clearing, the exact
        // comparison below would see their texts.
        log.texts.clear();
        BackupOutcome outcome = RunBackupAt(model, log, kTime);
        SetArchiveWriteRoomForTesting(~0ull);
        if (locked != INVALID_HANDLE_VALUE) CloseHandle(locked);
        if (key) {
            RegDeleteValueW(key, L"two\nlines");
            RegCloseKey(key);
        }
        EXPECT_FALSE(outcome.complete) << c.what;
        EXPECT_FALSE(outcome.problem.empty()) << c.what;
        EXPECT_EQ(log.texts, (std::vector<std::wstring>{L"Creating backup..."})) << c.what << ": never \"Finished\"";
        EXPECT_TRUE(outcome.archivePath.empty()) << c.what;
        EXPECT_TRUE(BackupFolder().empty())
            << c.what << ": " << Narrow(BackupFolder().empty() ? L"" : BackupFolder()[0]);
    }
    // And with nothing in the way the same backup is made.
    BackupOutcome outcome = RunBackupAt(model, log, kTime);
    EXPECT_TRUE(outcome.complete) << Narrow(outcome.problem);
    EXPECT_EQ(BackupFolder(), (std::vector<std::wstring>{L"Backup20100203090507.zip"}));
}

// A separator or a colon anywhere refuses a name, as does an empty name or one that is exactly two
// dots. Two dots at the start of a longer name are fine: ..lnk passes.
TEST(BackupArchive, MemberNamesThatLeaveTheFolderAreRefused) {
    for (const wchar_t* bad : {L"", L"..", L"a\\b", L"a/b", L"C:x", L"\\x", L"/x", L"../x"})
        EXPECT_FALSE(IsPlainMemberName(bad)) << Narrow(bad);
    for (const wchar_t* good : {L"Backup1.reg", L"ShortCuts.txt", L"..lnk", L"x y.lnk"})
        EXPECT_TRUE(IsPlainMemberName(good)) << Narrow(good);
}

}  // namespace

namespace {

// The writer accepts any of these names; it is extraction that leaves out the ones that are not
// plain. Leaving them out is no failure, so the call still returns true, and the written list
// holds only the files really made, in archive order.
TEST(BackupArchive, ExtractWritesOnlyPlainMembersIntoTheFolder) {
    TempFolder temp;
    std::wstring source = temp.MakeFile(L"src.txt", "payload");
    const SYSTEMTIME time = {2010, 2, 3, 3, 9, 5, 7, 0};
    BackupArchiveWriter writer;
    ASSERT_TRUE(writer.Create(temp.Path(L"a.zip")));
    for (const wchar_t* name : {L"..\\up.txt", L"sub/x.txt", L"C:evil.txt", L"ok.txt", L"Ωμέγα.lnk"})
        EXPECT_TRUE(writer.AddFile(source, name, time));
    EXPECT_TRUE(writer.Close());
    std::wstring folder = temp.MakeFolder(L"out\\in") + L"\\";
    std::vector<std::wstring> written;
    EXPECT_TRUE(ExtractArchive(temp.Path(L"a.zip"), folder, written));
    EXPECT_EQ(written, (std::vector<std::wstring>{folder + L"ok.txt", folder + L"Ωμέγα.lnk"}));
    EXPECT_EQ(ReadBytesFile(folder + L"Ωμέγα.lnk"), "payload");
    EXPECT_FALSE(FileExists(temp.Path(L"out\\up.txt")));
}

}  // namespace
