#include <gtest/gtest.h>

#include <algorithm>

#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "registry/NtRegistry.h"
#include "repair/BackupFolder.h"
#include "repair/FixJob.h"
#include "repair/RepairEngine.h"
#include "repair/RepairGuard.h"
#include "repair/RepairLock.h"
#include "repair/RestoreArchive.h"
#include "scan/PathUtil.h"
#include "scan/ScanResult.h"

namespace {

class FixRecorder : public IFixView {
public:
    void SetStatus(const std::wstring& text) override { events.push_back("status:" + Narrow(text)); }
    void SetFixedCount(const std::wstring& text) override { events.push_back("count:" + Narrow(text)); }
    void ShowPage(FixEndPage page) override { events.push_back(page == kFixCompleted ? "page:done" : "page:results"); }
    void ShowWarning(const std::wstring& text) override { events.push_back("warning:" + Narrow(text)); }
    void EndFixingPage() override { events.push_back("end"); }
    std::vector<std::string> events;
};

const SYSTEMTIME kTime = {2010, 2, 3, 3, 9, 5, 7, 0};

BackupOutcome BackupSucceeds(const ScanModel& model, IBackupView& view) { return RunBackupAt(model, view, kTime); }

// Claims success but makes no archive: the repair has nothing to compare with.
BackupOutcome BackupWithoutArchive(const ScanModel&, IBackupView& view) {
    BackupOutcome outcome;
    outcome.complete = true;
    view.SetStatus(L"Finished backup.");
    return outcome;
}

const wchar_t kStaleKey[] = L"HKEY_LOCAL_MACHINE\\Software\\Stale";

// The rule the findings below were found by: the value names C:\gone.dll.
void CheckStaleValue() {
    CNtRegistry registry;
    if (registry.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Stale", false) &&
        registry.ReadString(L"Gone", L"") == L"C:\\gone.dll")
        AddFinding(App().sharedDllResults, 1,
                   MakeFinding(1, kStaleKey, L"Gone", L"C:\\gone.dll", L"REGISTRY_ERROR_31"));
    if (registry.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Stale\\Empty", false) && registry.GetSubKeyCount() == 0 &&
        registry.GetValueCount() == 0)
        AddFinding(App().emptyUserKeyResults, 3,
                   MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Stale\\Empty", L"", L"", L"REGISTRY_ERROR_40"));
}

const CheckGroups kStaleChecks = {{{CheckStaleValue}, {}, {CheckStaleValue}}};

class FixJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg.Load(
            LR"([HKLM\Software\Stale]
"Gone"="C:\\gone.dll")");
        CheckStaleValue();
        ini = folder.Path(L"Veltrane.ini");
        model.dataFolder = folder.Path();
    }
    void TearDown() override { RepairGuard::beforeCompare = nullptr; }
    FixOutcome Fix(BackupFunction backup = RunBackup) { return RunFixJob(model, view, ini, backup, kStaleChecks); }
    ScanModel model;
    ScanSession session{model};
    RegistrySandbox reg;
    TempFolder folder;
    std::wstring ini;
    FixRecorder view;
};

TEST_F(FixJobTest, BackupThenRepairThenHistoryThenTheCompletedPage) {
    EXPECT_EQ(Fix(BackupSucceeds), kFixDone);
    std::vector<std::string> expected = {
        "status:Creating backup...",
        "status:Finished backup.",
        "status:Checking the findings again...",
        "status:Start clear...",
        "status:Fixed Success: HKEY_LOCAL_MACHINE\\Software\\Stale | Gone : C:\\gone.dll",
        "status:Finished clear.",
        "count:1",
        "page:done",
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
    model.dataFolder = folder.Path();
    std::wstring blocker = folder.MakeFile(L"Backup");
    SetFileAttributesW(blocker.c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(Fix(), kFixBackupFailed);

    std::string failed = "Backup failed. Nothing was changed.";
    // The backup never says it finished: the failure follows its start.
    ASSERT_EQ(view.events.size(), 5u);
    EXPECT_EQ(view.events[0], "status:Creating backup...");
    for (int i : {1, 2}) {
        EXPECT_GT(view.events[i].size(), failed.size());
        EXPECT_EQ(view.events[i].substr(view.events[i].size() - failed.size()), failed) << view.events[i];
    }
    EXPECT_EQ(view.events[1].substr(7), view.events[2].substr(8)) << "the message box says what the label says";
    EXPECT_EQ(view.events[3], "page:results");
    EXPECT_EQ(view.events[4], "end");
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_EQ(model.sharedDllResults.size(), 1u) << "the scan results stay for another try";
    EXPECT_EQ(GetFileAttributesW(ini.c_str()), INVALID_FILE_ATTRIBUTES) << "no history for a repair that did not run";
    SetFileAttributesW(blocker.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FixJobTest, RealBackupLeavesOneArchiveBeforeTheRepair) {
    model.dataFolder = folder.Path();
    EXPECT_EQ(Fix(), kFixDone);
    std::vector<std::wstring> archives;
    ASSERT_TRUE(FindBackupArchives(folder.Path(L"Backup\\"), archives));
    ASSERT_EQ(archives.size(), 1u);
    wchar_t stamp[64] = L"";
    GetPrivateProfileStringW(L"ScanLog", L"LastScanTime", L"", stamp, 64, ini.c_str());
    EXPECT_EQ(BackupRowName(archives[0]), std::wstring(L"Backup") + stamp) << "the history names the backup";
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));

    // The archive gives the value back.
    EXPECT_EQ(RestoreArchive(model.dataFolder, archives[0]), kRestoreDone);
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
}

// The user's settings may name a temporary folder that does not exist (a
// profile moved, settings brought from another machine): the repair reads
// its archive without one.
TEST_F(FixJobTest, RepairsWhenTheTemporaryFolderIsGone) {
    EnvironmentOverride tmp(L"TMP", folder.Path(L"no-such-folder"));
    EnvironmentOverride temp(L"TEMP", folder.Path(L"no-such-folder"));
    EXPECT_EQ(Fix(BackupSucceeds), kFixDone);
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone")) << "the finding was skipped";
}

// The lock file held open by another process, as a repair holds it.
TEST_F(FixJobTest, AnotherRepairOfTheFolderKeepsThisOneFromStarting) {
    std::wstring lockPath = folder.Path(kRepairLockName);
    HANDLE other = CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Fix(), kFixNotStarted);
    std::string busy = Narrow(kRepairBusyText);
    EXPECT_EQ(view.events, (std::vector<std::string>{"status:" + busy, "warning:" + busy, "page:results", "end"}));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_FALSE(FileExists(folder.Path(L"Backup"))) << "no backup was started";
    EXPECT_FALSE(FileExists(ini));
    CloseHandle(other);

    // Free again: the repair runs, holding the lock file only while it runs.
    view.events.clear();
    {
        RepairLock mine(folder.Path());  // a console fix holds it from before its scan
        ASSERT_TRUE(mine.Held());
        EXPECT_EQ(Fix(), kFixDone);
        RepairLock elsewhere(folder.Path() + L"..\\" + FileNamePart(folder.Path().substr(0, folder.Path().size() - 1)) +
                             L"\\");
        EXPECT_TRUE(elsewhere.Held()) << "the same folder spelled otherwise is the same lock";
    }
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_FALSE(FileExists(lockPath));
}

TEST_F(FixJobTest, EmptyListsEndWithFinishedClearAndACountOfZero) {
    model.sharedDllResults.clear();
    Fix(BackupSucceeds);
    ASSERT_GE(view.events.size(), 3u);
    EXPECT_EQ(view.events[view.events.size() - 4], "status:Finished clear.");
    EXPECT_EQ(view.events[view.events.size() - 3], "count:0");
}

}  // namespace

namespace {

std::string Skipped(const char* what) { return std::string("status:Skipped: changed since the scan: ") + what; }

bool HasEvent(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

void RepointValue(const ScanResult&) {
    CNtRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Stale", false);
    registry.WriteString(L"Gone", L"C:\\gone.dll");
    registry.WriteString(L"Added", L"after the export");
}

void FillEmptyKey(const ScanResult&) {
    CNtRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Stale\\Empty\\Now", true);
}

}  // namespace

// Each way a finding stops being what the scan showed and the archive
// holds: it is left alone, listed as skipped, and the outcome says so.
TEST_F(FixJobTest, FindingsChangedSinceTheScanOrTheExportAreLeftAlone) {
    const std::string value = "HKEY_LOCAL_MACHINE\\Software\\Stale | Gone : C:\\gone.dll";
    // Healed after the scan: the value now names another file.
    reg.Load(
        LR"([HKLM\Software\Stale]
"Gone"="C:\\Windows\\notepad.exe")");
    EXPECT_EQ(Fix(), kFixPartly);
    EXPECT_TRUE(HasEvent(view.events, Skipped(value.c_str())));
    EXPECT_EQ(view.events[view.events.size() - 3], "count:0");
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));

    // Still stale, but the key gained a value after the export: the archive
    // still matches the value itself, so the value goes.
    view.events.clear();
    reg.Load(
        LR"([HKLM\Software\Stale]
"Gone"="C:\\gone.dll")");
    RepairGuard::beforeCompare = RepointValue;
    EXPECT_EQ(Fix(), kFixDone);
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Added"));

    // An empty key that gains a subkey between the export and its deletion.
    view.events.clear();
    model.ResetForScan();
    reg.Load(LR"([HKLM\Software\Stale\Empty])");
    CheckStaleValue();
    ASSERT_EQ(model.emptyUserKeyResults.size(), 1u);
    RepairGuard::beforeCompare = FillEmptyKey;
    EXPECT_EQ(Fix(), kFixPartly);
    EXPECT_TRUE(HasEvent(view.events, Skipped("HKEY_LOCAL_MACHINE\\Software\\Stale\\Empty")));
    EXPECT_TRUE(reg.KeyExists(L"HKLM\\Software\\Stale\\Empty\\Now"));
}

// The fixing page's count runs over the ticked findings, skipped ones too,
// and the completed page learns the counts and the archive that undoes them.
TEST_F(FixJobTest, ProgressCountsTheTickedFindingsAndTheSummaryNamesTheArchive) {
    struct Recorder : FixRecorder {
        void SetProgress(int done, int total) override { progress.push_back({done, total}); }
        void SetFixSummary(const RepairCounts& counts, const std::wstring& archivePath) override {
            summary = {counts.fixed, counts.skipped, counts.failed};
            archive = archivePath;
        }
        std::vector<std::pair<int, int>> progress;
        std::vector<int> summary;
        std::wstring archive;
    } recorder;
    model.ResetForScan();
    reg.Load(LR"([HKLM\Software\Stale\Empty])");
    CheckStaleValue();
    ScanResult unticked = MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Other", L"", L"", L"REGISTRY_ERROR_40");
    unticked.ticked = false;
    model.emptyUserKeyResults.push_back(unticked);
    // Healed after the scan: skipped, but counted on the way.
    reg.Load(
        LR"([HKLM\Software\Stale]
"Gone"="C:\\Windows\\notepad.exe")");
    EXPECT_EQ(RunFixJob(model, recorder, ini, BackupSucceeds, kStaleChecks), kFixPartly);
    EXPECT_EQ(recorder.progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(recorder.summary, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(recorder.archive, folder.Path(L"Backup\\Backup20100203090507.zip"));
    RepairCounts counts;
    counts.fixed = counts.skipped = 1;
    EXPECT_EQ(FixCompletedText(counts, BackupRowName(recorder.archive)),
              L"Repaired 1 entry, skipped 1. A backup was made first (Backup20100203090507): \"Undo this repair\" "
              L"puts back what was removed.");
    counts.fixed = 12;
    counts.skipped = 0;
    counts.failed = 2;
    counts.alreadyGone = 202;
    EXPECT_EQ(FixCompletedText(counts, L""),
              L"Repaired 12 entries, 202 already gone, skipped 2. Nothing needed a backup.");
}

namespace {

const wchar_t kChainKey[] = L"HKEY_LOCAL_MACHINE\\Software\\Chain";

// Reports a chain as the extension checks do: a stale value, the key it is
// in, the key above, and that key's other broken subkey.
void CheckChain() {
    CNtRegistry registry;
    const std::wstring chain = kChainKey;
    if (registry.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Chain\\Inner", false) &&
        registry.ReadString(L"Gone", L"") == L"C:\\gone.dll")
        AddFinding(App().fileExtResults, 1,
                   MakeFinding(1, chain + L"\\Inner", L"Gone", L"C:\\gone.dll", L"REGISTRY_ERROR_29"));
    for (const wchar_t* below : {L"\\Inner", L"\\Other", L""})
        if (registry.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Chain" + std::wstring(below), false))
            AddFinding(App().fileExtResults, 1, MakeFinding(0, chain + below, L"", L"", L"REGISTRY_ERROR_2"));
}

const CheckGroups kChainChecks = {{{CheckChain}, {}, {}}};

void WriteIntoChain(const ScanResult&) {
    CNtRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Chain\\Written", true);
    RepairGuard::beforeCompare = nullptr;
}

}  // namespace

// The repair's own deletions are never "a change": a chain of findings is
// repaired in one round, and a new scan finds nothing. What another program
// heals or writes is still left alone and named, and the rest of the chain
// is repaired around it.
TEST_F(FixJobTest, NestedFindingsAreRepairedInOneRoundAroundWhatOthersChanged) {
    const std::string chain = Narrow(kChainKey);
    const wchar_t* const kChain =
        LR"([HKLM\Software\Chain\Inner]
"Gone"="C:\\gone.dll"
[HKLM\Software\Chain\Other])";
    struct Case {
        const char* what;
        const wchar_t* healed;              // written after the scan
        void (*during)(const ScanResult&);  // written between the export and the deletion
        FixOutcome outcome;
        std::vector<std::string> skipped;  // below the chain's key
        int fixed;
    } cases[] = {
        {"nothing else wrote", nullptr, nullptr, kFixDone, {}, 4},
        {"the value healed",
         LR"([HKLM\Software\Chain\Inner]
"Gone"="C:\\Windows\\notepad.exe")",
         nullptr,
         kFixPartly,
         {"", "\\Inner", "\\Inner | Gone : C:\\gone.dll"},
         1},
        {"a key written into the chain", nullptr, WriteIntoChain, kFixPartly, {""}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.events.clear();
        reg.DeleteKey(L"HKLM\\Software\\Chain");
        reg.Load(kChain);
        model.ResetForScan();
        CheckChain();
        ASSERT_EQ(model.fileExtResults.size(), 4u);
        if (c.healed) reg.Load(c.healed);
        RepairGuard::beforeCompare = c.during;
        EXPECT_EQ(RunFixJob(model, view, ini, RunBackup, kChainChecks), c.outcome);
        int fixed = 0, skipped = 0;
        for (const std::string& event : view.events) {
            fixed += event.rfind("status:Fixed Success: ", 0) == 0;
            skipped += event.rfind("status:Skipped: ", 0) == 0;
        }
        EXPECT_EQ(fixed, c.fixed);
        EXPECT_EQ(skipped, static_cast<int>(c.skipped.size()));
        for (const std::string& below : c.skipped) EXPECT_TRUE(HasEvent(view.events, Skipped((chain + below).c_str())));
        EXPECT_EQ(reg.KeyExists(L"HKLM\\Software\\Chain"), !c.skipped.empty());
        EXPECT_FALSE(reg.KeyExists(L"HKLM\\Software\\Chain\\Other"));
        if (c.outcome == kFixDone) {
            model.ResetForScan();
            CheckChain();
            EXPECT_TRUE(model.fileExtResults.empty()) << "a second round has nothing to do";
        }
    }
}

TEST_F(FixJobTest, NothingIsDeletedThatTheArchiveDoesNotHold) {
    EXPECT_EQ(Fix(BackupWithoutArchive), kFixPartly);
    EXPECT_TRUE(HasEvent(view.events, Skipped("HKEY_LOCAL_MACHINE\\Software\\Stale | Gone : C:\\gone.dll")));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
}

TEST(RepairSummary, SaysWhatWasLeftAlone) {
    RepairCounts counts;
    EXPECT_EQ(RepairSummaryText(counts), L"");
    counts.skipped = 2;
    counts.failed = 1;
    EXPECT_EQ(RepairSummaryText(counts),
              L"2 entries were skipped: they changed since the scan. 1 entry could not be repaired.");
    counts.alreadyGone = 1;
    counts.skipped = counts.failed = 0;
    counts.emptiedKeys = 3;
    EXPECT_EQ(RepairSummaryText(counts),
              L"1 entry was already gone. 3 keys that the repair left empty were removed too.");
    EXPECT_EQ(RepairQuestion(12),
              L"Delete 12 registry entries? A backup is made first and the rescue page can undo it.");
}

// The window closes during the repair: it deletes nothing after the
// deletion under way, and what it deleted is in the backup made first.
class StoppingRecorder : public FixRecorder {
public:
    explicit StoppingRecorder(int stopAfter) : stopAfter(stopAfter) {}
    void SetProgress(int done, int) override { deletions = done; }
    bool StopRequested() override { return deletions >= stopAfter; }
    int stopAfter, deletions = 0;
};

TEST_F(FixJobTest, AStopBeforeTheFirstDeletionKeepsEverythingAndTheBackup) {
    StoppingRecorder stopping(0);
    EXPECT_EQ(RunFixJob(model, stopping, ini, BackupSucceeds, kStaleChecks), kFixNotStarted);
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    std::vector<std::wstring> archives;
    ASSERT_TRUE(FindBackupArchives(folder.Path(L"Backup\\"), archives));
    EXPECT_EQ(archives.size(), 1u);
    EXPECT_EQ(std::count(stopping.events.begin(), stopping.events.end(), "page:done"), 0);
}

TEST_F(FixJobTest, AStopAfterOneDeletionLeavesTheRest) {
    reg.Load(LR"([HKLM\Software\Stale\Empty])");
    model.ResetForScan();
    CheckStaleValue();
    ASSERT_EQ(model.totalCount - 1, 2);
    StoppingRecorder stopping(1);
    RunFixJob(model, stopping, ini, BackupSucceeds, kStaleChecks);
    const bool valueGone = !reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone");
    const bool keyGone = !reg.KeyExists(L"HKLM\\Software\\Stale\\Empty");
    EXPECT_NE(valueGone, keyGone) << "exactly one of the two findings was repaired";
}
