#include <gtest/gtest.h>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "repair/BackupFolder.h"
#include "repair/FixJob.h"
#include "repair/RepairEngine.h"
#include "repair/RepairLock.h"
#include "repair/RestoreArchive.h"
#include "scan/PathUtil.h"
#include "scan/ScanResult.h"

namespace {

class FixRecorder : public IFixView {
public:
    void SetStatus(const std::wstring& text) override { events.push_back("status:" + Narrow(text)); }
    void SetFixedCount(const std::wstring& text) override { events.push_back("count:" + Narrow(text)); }
    void ShowPage(int page) override { events.push_back("page:" + std::to_string(page)); }
    void ShowWarning(const std::wstring& text) override { events.push_back("warning:" + Narrow(text)); }
    void EndFixingPage() override { events.push_back("end"); }
    std::vector<std::string> events;
};

BackupOutcome BackupSucceeds(IBackupView& view) {
    view.SetStatus(L"Creating backup...");
    App().backupStamp = L"20100203090507";
    view.SetStatus(L"Finished backup.");
    BackupOutcome outcome;
    outcome.complete = true;
    return outcome;
}

class FixJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetScanModel(&model);
        fixedCount = 0;
        reg.Load(
            LR"([HKLM\Software\Stale]
"Gone"="C:\\gone.dll")");
        model.sharedDllResults.push_back(
            MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\Stale", L"Gone", L"C:\\gone.dll", L"REGISTRY_ERROR_31"));
        ini = folder.Path(L"Veltrane.ini");
        model.programFolder = folder.Path();
    }
    void TearDown() override { SetScanModel(nullptr); }
    ScanModel model;
    RegistrySandbox reg;
    TempFolder folder;
    std::wstring ini;
    FixRecorder view;
};

TEST_F(FixJobTest, BackupThenRepairThenHistoryThenTheCompletedPage) {
    EXPECT_EQ(RunFixJob(view, ini, BackupSucceeds), kFixDone);
    std::vector<std::string> expected = {
        "status:Creating backup...",
        "status:Finished backup.",
        "status:Start clear...",
        "status:Fixed Success: HKEY_LOCAL_MACHINE\\Software\\Stale | Gone : C:\\gone.dll",
        "status:Finished clear.",
        "count:1",
        "page:4",
        "end",
    };
    EXPECT_EQ(view.events, expected);
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    wchar_t stamp[32];
    GetPrivateProfileStringW(L"ScanLog", L"LastScanTime", L"", stamp, 32, ini.c_str());
    EXPECT_STREQ(stamp, L"20100203090507");
}

TEST_F(FixJobTest, UnwritableBackupFolderDeletesNothingAndSaysWhy) {
    // A read-only file where the Backup folder should be.
    model.programFolder = folder.Path();
    std::wstring blocker = folder.MakeFile(L"Backup");
    SetFileAttributesW(blocker.c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(RunFixJob(view, ini), kFixBackupFailed);

    std::string failed = "Backup failed. Nothing was changed.";
    // The backup never says it finished: the failure follows its start.
    ASSERT_EQ(view.events.size(), 5u);
    EXPECT_EQ(view.events[0], "status:Creating backup...");
    for (int i : {1, 2}) {
        EXPECT_GT(view.events[i].size(), failed.size());
        EXPECT_EQ(view.events[i].substr(view.events[i].size() - failed.size()), failed) << view.events[i];
    }
    EXPECT_EQ(view.events[1].substr(7), view.events[2].substr(8)) << "the message box says what the label says";
    EXPECT_EQ(view.events[3], "page:2");
    EXPECT_EQ(view.events[4], "end");
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_EQ(model.sharedDllResults.size(), 1u) << "the scan results stay for another try";
    EXPECT_EQ(fixedCount, 0);
    EXPECT_EQ(GetFileAttributesW(ini.c_str()), INVALID_FILE_ATTRIBUTES) << "no history for a repair that did not run";
    SetFileAttributesW(blocker.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FixJobTest, RealBackupLeavesOneArchiveBeforeTheRepair) {
    model.programFolder = folder.Path();
    EXPECT_EQ(RunFixJob(view, ini), kFixDone);
    std::vector<std::wstring> archives;
    ASSERT_TRUE(FindBackupArchives(folder.Path(L"Backup\\"), archives));
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(BackupRowName(archives[0]), L"Backup" + model.backupStamp);
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));

    // The archive gives the value back.
    EXPECT_EQ(RestoreArchive(model.programFolder, archives[0]), kRestoreDone);
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
}

// The lock file held open by another process, as a repair holds it.
TEST_F(FixJobTest, AnotherRepairOfTheFolderKeepsThisOneFromStarting) {
    std::wstring lockPath = folder.Path(kRepairLockName);
    HANDLE other = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunFixJob(view, ini), kFixNotStarted);
    std::string busy = Narrow(kRepairBusyText);
    EXPECT_EQ(view.events, (std::vector<std::string>{"status:" + busy, "warning:" + busy, "page:2", "end"}));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_FALSE(FileExists(folder.Path(L"Backup"))) << "no backup was started";
    EXPECT_FALSE(FileExists(ini));
    CloseHandle(other);

    // Free again: the repair runs, holding the lock file only while it runs.
    view.events.clear();
    {
        RepairLock mine(folder.Path());  // a console fix holds it from before its scan
        ASSERT_TRUE(mine.Held());
        EXPECT_EQ(RunFixJob(view, ini), kFixDone);
        RepairLock elsewhere(folder.Path() + L"..\\" + FileNamePart(folder.Path().substr(0, folder.Path().size() - 1)) +
                             L"\\");
        EXPECT_TRUE(elsewhere.Held()) << "the same folder spelled otherwise is the same lock";
    }
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_FALSE(FileExists(lockPath));
}

// The count shown is this repair's, not the run's total of fixedCount.
TEST_F(FixJobTest, EmptyListsEndWithFinishedClearAndACountOfZero) {
    model.sharedDllResults.clear();
    fixedCount = 5;
    RunFixJob(view, ini, BackupSucceeds);
    ASSERT_GE(view.events.size(), 3u);
    EXPECT_EQ(view.events[view.events.size() - 4], "status:Finished clear.");
    EXPECT_EQ(view.events[view.events.size() - 3], "count:0");
    EXPECT_EQ(fixedCount, 5);
}

}  // namespace
