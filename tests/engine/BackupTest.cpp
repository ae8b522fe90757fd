#include <gtest/gtest.h>

#include "RegFiles.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "repair/Backup.h"
#include "repair/BackupArchive.h"
#include "repair/SortStringArray.h"

namespace {

class StatusLog : public IBackupView {
public:
    void SetStatus(const std::wstring& text) override { texts.push_back(text); }
    std::vector<std::wstring> texts;
};

const SYSTEMTIME kTime = {2010, 2, 3, 3, 9, 5, 7, 0};

class Backup : public ::testing::Test {
protected:
    Backup() {
        SetScanModel(&model);
        model.programFolder = temp.Path();
    }
    ~Backup() override { SetScanModel(nullptr); }

    std::vector<std::wstring> Members(const std::wstring& archive) {
        std::vector<ArchiveMember> members;
        ListArchiveMembers(archive, members);
        std::vector<std::wstring> names;
        for (const ArchiveMember& m : members) names.push_back(m.name);
        return names;
    }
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
        EXPECT_TRUE(ExtractArchive(temp.Path(L"Backup\\Backup20100203090507.zip"), folder, written));
        std::string bytes = ReadBytesFile(folder + L"Backup20100203090507.reg");
        if (bytes.size() < 2) return L"";
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    }

    RegistrySandbox reg;
    TempFolder temp;
    ScanModel model;
    StatusLog log;
};

TEST(SortStringArray, SortsWithoutCaseAndKeepsEachTextOnce) {
    CSortStringArray list;
    for (const wchar_t* t : {L"b", L"A\\x", L"a\\X", L"C", L"a\\x", L"B"}) list.Add(t);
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
    model.fontResults.push_back(
        MakeFinding(0, L"HKEY_LOCAL_MACHINE\\software\\vt\\one", L"", L"", L"REGISTRY_ERROR_24"));
    model.soundResults.push_back(
        MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Vt\\Two", L"", L"", L"REGISTRY_ERROR_27"));
    model.driverResults.push_back(
        MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Vt\\Gone", L"", L"", L"REGISTRY_ERROR_17"));

    BackupOutcome outcome = RunBackupAt(log, kTime);
    EXPECT_TRUE(outcome.complete) << Narrow(outcome.problem);
    EXPECT_EQ(outcome.keysListed, 3);
    EXPECT_EQ(outcome.keysExported, 2);
    EXPECT_EQ(outcome.keysSkipped, 1);
    EXPECT_EQ(model.backupStamp, L"20100203090507");
    EXPECT_EQ(log.texts, (std::vector<std::wstring>{L"Creating backup...", L"Finished backup."}));
    EXPECT_EQ(BackupFolder(), (std::vector<std::wstring>{L"Backup20100203090507.zip"}));
    EXPECT_EQ(Members(outcome.archivePath), (std::vector<std::wstring>{L"Backup20100203090507.reg"}));
    EXPECT_EQ(ExportMember(),
              L"Windows Registry Editor Version 5.00\r\n\r\n"
              L"[HKEY_LOCAL_MACHINE\\Software\\Vt\\One]\r\n\"v\"=\"1\"\r\n\r\n"
              L"[HKEY_LOCAL_MACHINE\\Software\\Vt\\Two]\r\n\"w\"=dword:00000002\r\n\r\n");
}

TEST_F(Backup, OnlyGoneKeysStillGiveAnArchiveWithTheHeader) {
    model.historyResults.push_back(MakeFinding(0, L"HKEY_CURRENT_USER\\Gone", L"", L"", L"REGISTRY_ERROR_11"));
    BackupOutcome outcome = RunBackupAt(log, kTime);
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(ExportMember(), L"Windows Registry Editor Version 5.00\r\n\r\n");
}

TEST_F(Backup, NothingFoundMakesNoFiles) {
    BackupOutcome outcome = RunBackupAt(log, kTime);
    EXPECT_TRUE(outcome.nothingToSave);
    EXPECT_TRUE(outcome.complete);
    EXPECT_TRUE(BackupFolder().empty());
}

TEST_F(Backup, ShortcutsAreCopiedAndListed) {
    std::wstring first = temp.MakeFile(L"a\\Link.lnk", "one");
    std::wstring second = temp.MakeFile(L"b\\Link.lnk", "two");
    model.shortcutResults.push_back(MakeFinding(0, first, L"", L"", L""));
    model.shortcutResults.push_back(MakeFinding(0, second, L"", L"", L""));
    BackupOutcome outcome = RunBackupAt(log, kTime);
    EXPECT_TRUE(outcome.complete) << Narrow(outcome.problem);
    EXPECT_EQ(Members(outcome.archivePath), (std::vector<std::wstring>{L"Link.lnk", L"Link.lnk", L"ShortCuts.txt"}));
    EXPECT_EQ(BackupFolder(), (std::vector<std::wstring>{L"Backup20100203090507.zip"}));
    std::vector<std::wstring> written;
    std::wstring folder = temp.MakeFolder(L"x") + L"\\";
    ExtractArchive(outcome.archivePath, folder, written);
    std::string list = ReadBytesFile(folder + L"ShortCuts.txt");
    std::wstring expected = L"\xFEFF" + first + L"\n" + second + L"\n";
    EXPECT_EQ(list, std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * 2));
}

TEST_F(Backup, ArchiveThatCannotBeWrittenKeepsTheExportAndFails) {
    reg.CreateKey(L"HKCU\\Software\\Vt");
    model.comResults.push_back(MakeFinding(0, L"HKEY_CURRENT_USER\\Software\\Vt", L"", L"", L"REGISTRY_ERROR_1"));
    temp.MakeFolder(L"Backup\\Backup20100203090507.zip");
    BackupOutcome outcome = RunBackupAt(log, kTime);
    EXPECT_FALSE(outcome.complete);
    std::vector<std::wstring> folder = BackupFolder();
    EXPECT_NE(std::find(folder.begin(), folder.end(), L"Backup20100203090507.reg"), folder.end());
}

TEST_F(Backup, ExportThatCannotBeCreatedFailsWithoutArchive) {
    reg.CreateKey(L"HKCU\\Software\\Vt");
    model.comResults.push_back(MakeFinding(0, L"HKEY_CURRENT_USER\\Software\\Vt", L"", L"", L"REGISTRY_ERROR_1"));
    temp.MakeFolder(L"Backup\\Backup20100203090507.reg");
    BackupOutcome outcome = RunBackupAt(log, kTime);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(BackupFolder(), (std::vector<std::wstring>{L"Backup20100203090507.reg"}));
}

TEST(BackupArchive, MemberNamesThatLeaveTheFolderAreRefused) {
    for (const wchar_t* bad : {L"", L"..", L"a\\b", L"a/b", L"C:x", L"\\x", L"/x", L"../x"})
        EXPECT_FALSE(IsPlainMemberName(bad)) << Narrow(bad);
    for (const wchar_t* good : {L"Backup1.reg", L"ShortCuts.txt", L"..lnk", L"x y.lnk"})
        EXPECT_TRUE(IsPlainMemberName(good)) << Narrow(good);
}

}  // namespace
