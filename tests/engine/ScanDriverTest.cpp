#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "TestSupport.h"
#include "scan/ScanDriver.h"

namespace {

std::atomic<int> activeChecks{0};
std::atomic<int> mostActiveChecks{0};
std::atomic<int> checksEntered{0};
std::atomic<int> checksSeeingStop{0};
std::atomic<bool> releaseSlowCheck{false};
size_t stackReserve = 0;

void Enter() {
    ++checksEntered;
    int now = ++activeChecks;
    int seen = mostActiveChecks;
    while (now > seen && !mostActiveChecks.compare_exchange_weak(seen, now)) {
    }
}
void Leave() { --activeChecks; }

void PlainCheck() {
    Enter();
    if (ScanStopRequested()) ++checksSeeingStop;
    Leave();
}

// Each call finds another value (one value found twice would be one finding).
int userFindings = 0;
void UserFinding() {
    Enter();
    if (!ScanStopRequested())
        AddFinding(
            App().historyResults, 2,
            MakeFinding(1, L"HKEY_CURRENT_USER\\S", L"v" + std::to_wstring(++userFindings), L"", L"REGISTRY_ERROR_11"));
    Leave();
}

void OtherFinding() {
    Enter();
    if (!ScanStopRequested())
        AddFinding(App().soundResults, 3, MakeFinding(1, L"HKEY_CURRENT_USER\\A", L"", L"", L"REGISTRY_ERROR_27"));
    Leave();
}

// Records two findings, then waits for the stop like a long walk polling it.
void TwoFindingsThenWaitForStop() {
    Enter();
    AddFinding(App().comResults, 1, MakeFinding(0, L"HKEY_CLASSES_ROOT\\CLSID\\{A}", L"", L"", L"REGISTRY_ERROR_1"));
    AddFinding(App().comResults, 1, MakeFinding(0, L"HKEY_CLASSES_ROOT\\CLSID\\{B}", L"", L"", L"REGISTRY_ERROR_1"));
    while (!ScanStopRequested()) Sleep(5);
    Leave();
}

// Keeps running a while after the stop, as a check finishing its current key would.
std::atomic<bool> slowThisTime{false};
void SlowToFinish() {
    Enter();
    if (slowThisTime.exchange(false)) {
        while (!ScanStopRequested()) Sleep(5);
        while (!releaseSlowCheck) Sleep(5);
    }
    Leave();
}

void MeasureStack() {
    // The whole reservation: from its allocation base up to the stack's top.
    MEMORY_BASIC_INFORMATION info = {};
    VirtualQuery(&info, &info, sizeof info);
    NT_TIB* tib = reinterpret_cast<NT_TIB*>(NtCurrentTeb());
    stackReserve = static_cast<char*>(tib->StackBase) - static_cast<char*>(info.AllocationBase);
}

// About 7 MB of stack in nested frames, as deep registry recursion would use.
int UseStack(int depth) {
    volatile char frame[64 * 1024];
    frame[0] = static_cast<char>(depth);
    if (depth == 0) return frame[0];
    return UseStack(depth - 1) + frame[0];
}
void DeepCheck() { UseStack(110); }

void ResetCounters() {
    activeChecks = mostActiveChecks = checksEntered = checksSeeingStop = 0;
    releaseSlowCheck = false;
    slowThisTime = true;
}

class ScanDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCounters();
        App().autoRepair = 0;
    }
    void TearDown() override { Session().SetEvents(nullptr); }
    void RunToEnd(ScanDriver& driver) {
        driver.running = 1;
        driver.StartScan();
        ASSERT_TRUE(driver.WaitForScanThread(20000));
    }
};

TEST_F(ScanDriverTest, NothingFoundEndsWithTheNoticeAskedFor) {
    CheckGroups groups;
    groups.groups[0] = {PlainCheck, PlainCheck};
    groups.groups[2] = {PlainCheck};
    RecordingView view;
    ScanDriver driver(view, groups);
    RunToEnd(driver);
    std::vector<std::string> expected = {
        "started", "start:1",    "stop:1",     "done:1",     "start:2",     "stop:2", "done:2",
        "start:3", "stop:3",     "done:3",     "figure:1=0", "figure:2=0", "figure:3=0", "end:0+notice",
    };
    EXPECT_EQ(view.Events(), expected);
    EXPECT_EQ(checksEntered, 3);
    EXPECT_EQ(driver.running, 0);
    EXPECT_EQ(App().totalCount, 1);

    // With AutoRepair on the notice is not asked for.
    App().autoRepair = 1;
    RecordingView quiet;
    ScanDriver again(quiet, groups);
    RunToEnd(again);
    EXPECT_EQ(quiet.Events().back(), "end:0");
}

TEST_F(ScanDriverTest, FindingsStayOnTheResultsPageWithPerGroupFigures) {
    CheckGroups groups;
    groups.groups[1] = {UserFinding, UserFinding};
    groups.groups[2] = {OtherFinding};
    RecordingView view;
    ScanDriver driver(view, groups);
    App().comResults.push_back(ScanResult());  // a previous scan's leftovers are emptied
    RunToEnd(driver);
    EXPECT_EQ(view.Figure(1), L"0");
    EXPECT_EQ(view.Figure(2), L"2");
    EXPECT_EQ(view.Figure(3), L"1");
    EXPECT_EQ(view.Total(), L"3");
    EXPECT_EQ(view.Events().back(), "end:3+notice");
    EXPECT_TRUE(App().comResults.empty());
    EXPECT_EQ(App().historyResults.size(), 2u);
    EXPECT_EQ(App().totalCount, 4);
}

TEST_F(ScanDriverTest, StopCancelledChangesNothingAndConfirmedStopKeepsFindings) {
    CheckGroups groups;
    groups.groups[0] = {TwoFindingsThenWaitForStop, PlainCheck};
    groups.groups[1] = {PlainCheck};
    groups.groups[2] = {PlainCheck};
    RecordingView view;
    ScanDriver driver(view, groups);
    driver.running = 1;
    driver.StartScan();
    while (checksEntered < 1 || App().totalCount < 3) Sleep(5);

    view.confirmAnswer = false;
    EXPECT_EQ(driver.StopScan(), 0);
    EXPECT_FALSE(ScanStopRequested());
    EXPECT_EQ(view.CountEvents("stopped:"), 0);
    EXPECT_EQ(view.CountEvents("stop:"), 0);

    view.confirmAnswer = true;
    EXPECT_EQ(driver.StopScan(), 1);
    EXPECT_TRUE(ScanStopRequested());
    ASSERT_TRUE(driver.WaitForScanThread(20000));
    // Each remaining check returned at once from its first poll.
    EXPECT_EQ(checksSeeingStop, 3);
    EXPECT_EQ(App().comResults.size(), 2u);
    // The group the stop cut says so; those never reached are not scanned.
    EXPECT_EQ(view.Figure(1), L"2 partial");
    EXPECT_EQ(view.Figure(2), L"not scanned");
    // StopScan reports the stop once the thread has ended, and the thread
    // leaves the page to it.
    std::vector<std::string> events = view.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "stopped:2"), 1);
    EXPECT_EQ(events.back(), "stopped:2");
    EXPECT_EQ(view.CountEvents("end:"), 0);
}

// A check finishing its current key after the stop still adds what it found:
// the stop is reported (and the results shown) only with every figure in.
std::atomic<bool> stopSeen{false};
void FindingAfterTheStop() {
    Enter();
    AddFinding(App().comResults, 1, MakeFinding(0, L"HKEY_CLASSES_ROOT\\CLSID\\{A}", L"", L"", L"REGISTRY_ERROR_1"));
    while (!ScanStopRequested()) Sleep(5);
    stopSeen = true;
    Sleep(300);
    AddFinding(App().comResults, 1, MakeFinding(0, L"HKEY_CLASSES_ROOT\\CLSID\\{B}", L"", L"", L"REGISTRY_ERROR_1"));
    Leave();
}

TEST_F(ScanDriverTest, StoppedScanShowsItsFiguresOnlyOnceTheyAreFinal) {
    CheckGroups groups;
    groups.groups[0] = {FindingAfterTheStop};
    groups.groups[1] = {UserFinding};
    RecordingView view;
    ScanDriver driver(view, groups);
    stopSeen = false;
    driver.running = 1;
    driver.StartScan();
    while (checksEntered < 1 || App().totalCount < 2) Sleep(5);
    view.confirmAnswer = true;
    EXPECT_EQ(driver.StopScan(), 1);
    EXPECT_TRUE(stopSeen);
    EXPECT_FALSE(driver.ScanThreadRunning());
    EXPECT_EQ(App().totalCount, 3);
    std::vector<std::string> events = view.Events();
    auto stopped = std::find(events.begin(), events.end(), "stopped:2");
    ASSERT_NE(stopped, events.end());
    auto figure = std::find(events.begin(), events.end(), "figure:1=2 partial");
    ASSERT_NE(figure, events.end());
    EXPECT_LT(figure - events.begin(), stopped - events.begin());
    EXPECT_EQ(view.Figure(2), L"not scanned");
}

TEST_F(ScanDriverTest, StopWhileLeavingSwitchesNoPage) {
    CheckGroups groups;
    groups.groups[0] = {TwoFindingsThenWaitForStop};
    RecordingView view;
    ScanDriver driver(view, groups);
    driver.running = 1;
    driver.StartScan();
    while (checksEntered < 1 || App().totalCount < 3) Sleep(5);
    driver.leaving = 1;
    EXPECT_EQ(driver.StopScan(), 1);
    ASSERT_TRUE(driver.WaitForScanThread(20000));
    EXPECT_EQ(view.CountEvents("stopped:"), 0);
    EXPECT_EQ(view.CountEvents("end:"), 0);
    EXPECT_EQ(view.Figure(1), L"2 partial");  // the figures are still written
}

TEST_F(ScanDriverTest, ANewScanNeverRunsBesideAFinishingOne) {
    CheckGroups groups;
    groups.groups[0] = {SlowToFinish};
    groups.groups[1] = {PlainCheck};
    RecordingView view;
    ScanDriver driver(view, groups);
    driver.running = 1;
    driver.StartScan();
    while (checksEntered < 1) Sleep(5);
    // Let the stopped scan finish a little later, while the stop waits for it.
    HANDLE releaser = CreateThread(
        nullptr, 0,
        [](void*) -> DWORD {
            Sleep(300);
            releaseSlowCheck = true;
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_EQ(driver.StopScan(), 1);
    EXPECT_FALSE(driver.ScanThreadRunning());
    driver.canStart = 1;
    driver.running = 1;
    driver.StartScan();
    ASSERT_TRUE(driver.WaitForScanThread(20000));
    WaitForSingleObject(releaser, INFINITE);
    CloseHandle(releaser);
    EXPECT_EQ(mostActiveChecks, 1);
    EXPECT_EQ(checksEntered, 4);  // both scans ran every check
}

TEST_F(ScanDriverTest, CanStartGuardsTheStart) {
    CheckGroups groups;
    groups.groups[0] = {PlainCheck};
    RecordingView view;
    ScanDriver driver(view, groups);
    driver.canStart = 0;
    driver.StartScan();
    EXPECT_FALSE(driver.ScanThreadRunning());
    EXPECT_EQ(checksEntered, 0);
}

TEST_F(ScanDriverTest, ChecksRunOnAnEightMegabyteStack) {
    CheckGroups groups;
    groups.groups[0] = {MeasureStack, DeepCheck};
    RecordingView view;
    ScanDriver driver(view, groups);
    RunToEnd(driver);
    EXPECT_GE(stackReserve, kScanThreadStackBytes);
    EXPECT_EQ(view.Events().back(), "end:0+notice");
}

// The one table of checks: every check the standard scan runs is in it once,
// named, in the group it runs in, and the scan reports it by that entry.
class CheckNameView : public RecordingView {
public:
    void CheckStarted(const CheckInfo& check) override { started.push_back(check); }
    std::vector<CheckInfo> started;
};

TEST_F(ScanDriverTest, EveryStandardCheckIsNamedOnceWithItsGroup) {
    const std::vector<CheckInfo>& all = AllChecks();
    const CheckGroups& standard = StandardCheckGroups();
    size_t run = 0;
    for (int g = 0; g < 3; ++g) {
        for (const CheckInfo& check : standard.groups[g]) {
            EXPECT_EQ(check.group, g + 1) << Narrow(check.name);
            int entries = 0;
            for (const CheckInfo& entry : all) entries += entry.function == check.function ? 1 : 0;
            EXPECT_EQ(entries, 1) << Narrow(check.name);
            EXPECT_GT(wcslen(check.name), 0u);
            ++run;
        }
    }
    EXPECT_EQ(run, all.size());
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(std::wstring(all[i].name), all[j].name);

    // The scan reports the entry it runs; a check given by its function alone
    // takes its slot's group.
    CheckGroups groups;
    groups.groups[0] = {CheckInfo(PlainCheck, L"Plain", 1)};
    groups.groups[2] = {PlainCheck};
    CheckNameView view;
    ScanDriver driver(view, groups);
    RunToEnd(driver);
    ASSERT_EQ(view.started.size(), 2u);
    EXPECT_EQ(std::wstring(view.started[0].name), L"Plain");
    EXPECT_EQ(view.started[0].group, 1);
    EXPECT_EQ(view.started[1].function, &PlainCheck);
    EXPECT_EQ(view.started[1].group, 3);
}

}  // namespace
