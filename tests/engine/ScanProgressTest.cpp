#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "TestSupport.h"
#include "scan/LatestLabelTexts.h"
#include "scan/ScanDriver.h"

namespace {

// Polls until the condition holds or the deadline passes; true when it held.
template <typename Condition>
bool WaitUntil(Condition holds, DWORD deadlineMs = 20000) {
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    while (!holds()) {
        if (GetTickCount64() > end) return false;
        Sleep(5);
    }
    return true;
}

// The scan page's labels: the current item, the three group counts, the total.
enum Label { kItem, kGroup1, kGroup2, kGroup3, kTotal };
const int kScanLabels[] = {kItem, kGroup1, kGroup2, kGroup3, kTotal};

// Shows the items of a long walk, with a finding of the given group every few hundred.
template <int Group, int Findings>
void Walk() {
    for (int i = 0; i < 1500; ++i) {
        if (ScanStopRequested()) return;
        ShowCurrentItem(L"HKEY_CURRENT_USER\\Walk" + std::to_wstring(Group) + L"\\" + std::to_wstring(i));
        if (Findings && i % (1500 / Findings) == 11) {
            ResultList& list = Group == 1 ? App().comResults : Group == 2 ? App().historyResults : App().soundResults;
            AddFinding(list, Group,
                       MakeFinding(0, L"HKEY_CURRENT_USER\\F" + std::to_wstring(Group) + L"\\" + std::to_wstring(i),
                                   L"", L"", L"E"));
        }
    }
}

// Asks for the stop halfway, as the user's confirmed stop would, and returns at the next poll.
void StopHalfway() {
    for (int i = 0; i < 1500; ++i) {
        if (ScanStopRequested()) return;
        ShowCurrentItem(L"HKEY_LOCAL_MACHINE\\Half\\" + std::to_wstring(i));
        if (i == 700) Session().RequestStop();
    }
}

// Takes the scan page's texts as the window does: the events only store the
// labels' texts (LatestLabelTexts), a timer on another thread
// takes what changed every millisecond, and every check's end shows the
// latest at once. Each take and its writes happen under one lock, as they
// happen on one window thread.
class DisplayRateView : public RecordingView {
public:
    DisplayRateView() {
        InitializeCriticalSection(&lock);
        timer = CreateThread(nullptr, 0, &DisplayRateView::Timer, this, 0, nullptr);
    }
    ~DisplayRateView() override {
        stop = true;
        WaitForSingleObject(timer, INFINITE);
        CloseHandle(timer);
        DeleteCriticalSection(&lock);
    }
    void Started() override {
        RecordingView::Started();
        latest.Set(kTotal, L"0");
        latest.Set(kItem, L"");
        for (int id : {kGroup1, kGroup2, kGroup3}) latest.Set(id, L"");
    }
    void ItemExamined(const std::wstring& item) override { latest.Set(kItem, item); }
    void CountsChanged(int group, int groupCount, int totalCount) override {
        latest.Set(kGroup1 + group - 1, std::to_wstring(groupCount));
        latest.Set(kTotal, std::to_wstring(totalCount));
    }
    void CheckEnded() override {
        ShowLatest();
        // At every check's end the counts shown equal the scan's.
        const ScanModel& model = App();
        std::wstring total = model.totalCount > 1 ? std::to_wstring(model.totalCount - 1) : L"0";
        if (Shown(kTotal) != total) ++countMismatches;
        for (int g = 0; g < 3; ++g) {
            std::wstring count = model.groupCounts[g] > 1 ? std::to_wstring(model.groupCounts[g] - 1) : L"";
            if (Shown(kGroup1 + g) != count) ++countMismatches;
        }
        ++flushes;
    }
    std::wstring Shown(int id) {
        EnterCriticalSection(&lock);
        std::wstring text = shown[id];
        LeaveCriticalSection(&lock);
        return text;
    }
    int countMismatches = 0;
    int flushes = 0;
    std::atomic<int> timerWrites{0};

private:
    void ShowLatest() {
        EnterCriticalSection(&lock);
        for (const LabelText& change : latest.TakeChanges()) {
            shown[change.id] = change.text;
            ++timerWrites;
        }
        LeaveCriticalSection(&lock);
    }
    static DWORD WINAPI Timer(void* self) {
        DisplayRateView& view = *static_cast<DisplayRateView*>(self);
        while (!view.stop) {
            view.ShowLatest();
            Sleep(1);
        }
        return 0;
    }
    LatestLabelTexts latest;
    CRITICAL_SECTION lock;
    std::map<int, std::wstring> shown;
    std::atomic<bool> stop{false};
    HANDLE timer = nullptr;
};

struct Scenario {
    const char* name;
    CheckGroups groups;
    bool stopped;
};

class ScanProgressTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { Session().SetEvents(nullptr); }
    static void Run(IScanEvents& view, const CheckGroups& groups) {
        ScanDriver driver(view, groups);
        driver.running = 1;
        driver.StartScan();
        ASSERT_TRUE(driver.WaitForScanThread(60000));
    }
};

const Scenario& ScenarioAt(int index) {
    static const Scenario scenarios[] = {
        {"full scan", {{{Walk<1, 3>, Walk<1, 0>}, {Walk<2, 2>}, {Walk<3, 1>, Walk<3, 0>}}}, false},
        {"stopped scan", {{{Walk<1, 3>, StopHalfway, Walk<1, 2>}, {Walk<2, 2>}, {Walk<3, 1>}}}, true},
        {"nothing found", {{{Walk<1, 0>}, {Walk<2, 0>}, {Walk<3, 0>}}}, false},
    };
    return scenarios[index];
}

// The labels end exactly as when every text was written at once, and the
// counts are exact whenever a check ends.
TEST_P(ScanProgressTest, LabelsEndAsWithEveryTextWrittenAtOnce) {
    const Scenario& scenario = ScenarioAt(GetParam());
    App().autoRepair = 1;
    RecordingView direct;
    Run(direct, scenario.groups);
    const int total = App().totalCount;
    EXPECT_EQ(App().scanStopped != 0, scenario.stopped);

    DisplayRateView view;
    Run(view, scenario.groups);
    EXPECT_EQ(App().totalCount, total);
    // What the page's texts would be with every event written at once.
    const std::wstring directTotal = direct.Total().empty() ? L"0" : direct.Total();
    const std::wstring directTexts[] = {direct.Item(), direct.GroupCount(1), direct.GroupCount(2), direct.GroupCount(3),
                                        directTotal};
    for (int id : kScanLabels) EXPECT_EQ(view.Shown(id), directTexts[id]) << scenario.name << " label " << id;
    for (int g = 0; g < 3; ++g) EXPECT_EQ(view.Figure(g + 1), direct.Figure(g + 1));
    EXPECT_EQ(view.countMismatches, 0) << scenario.name;
    EXPECT_GE(view.flushes, 3) << scenario.name;
    // Far fewer label writes than items: thousands of texts were set.
    EXPECT_LT(view.timerWrites, 3000) << scenario.name;
    // The end, indicators, the stop and the results page's figures come as before.
    auto withoutScanTexts = [](std::vector<std::string> events) {
        std::vector<std::string> kept;
        for (const std::string& e : events)
            if (e.rfind("item=", 0) != 0 && e.rfind("count:", 0) != 0) kept.push_back(e);
        return kept;
    };
    EXPECT_EQ(withoutScanTexts(view.Events()), withoutScanTexts(direct.Events())) << scenario.name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScanProgressTest, ::testing::Values(0, 1, 2));

TEST(ScanProgress, StoppedScanMarksTheGroupsItNeverReached) {
    CheckGroups groups = ScenarioAt(1).groups;
    RecordingView view;
    ScanDriver driver(view, groups);
    driver.running = 1;
    driver.StartScan();
    ASSERT_TRUE(driver.WaitForScanThread(60000));
    Session().SetEvents(nullptr);
    EXPECT_TRUE(App().scanStopped);
    EXPECT_EQ(view.Figure(1), L"3 partial");  // the stop cut the group
    EXPECT_EQ(view.Figure(2), L"not scanned");
    EXPECT_EQ(view.Figure(3), L"not scanned");
    EXPECT_EQ(view.CountEvents("start:2"), 0);  // no indicator spins for a group never reached
    EXPECT_EQ(view.CountEvents("done:"), 0);    // and the stopped group is not done

    CheckGroups full = ScenarioAt(0).groups;
    RecordingView again;
    ScanDriver next(again, full);
    next.running = 1;
    next.StartScan();
    ASSERT_TRUE(next.WaitForScanThread(60000));
    Session().SetEvents(nullptr);
    EXPECT_FALSE(App().scanStopped);
    EXPECT_EQ(again.Figure(3), L"1");
    EXPECT_EQ(again.CountEvents("done:"), 3);
}

// The stop question holds the scan: while it is open the scan thread waits at
// its next stop check; Cancel lets it go on, OK stops it.
class SlowAnswerView : public RecordingView {
public:
    bool ConfirmStop() override {
        int before = itemsShown;
        Sleep(300);
        itemsWhileAsking = itemsShown - before;
        return RecordingView::ConfirmStop();
    }
    std::atomic<int> itemsShown{0};
    int itemsWhileAsking = -1;
};

SlowAnswerView* slowView = nullptr;
std::atomic<bool> walking{false};
void EndlessWalk() {
    walking = true;
    for (int i = 0; !ScanStopRequested(); ++i) {
        ShowCurrentItem(L"HKEY_CURRENT_USER\\Endless\\" + std::to_wstring(i));
        ++slowView->itemsShown;
        Sleep(1);
    }
}

TEST(ScanProgress, StopQuestionHoldsTheScanUntilAnswered) {
    CheckGroups groups;
    groups.groups[0] = {EndlessWalk};
    SlowAnswerView view;
    slowView = &view;
    walking = false;
    ScanDriver driver(view, groups);
    driver.running = 1;
    driver.StartScan();
    ASSERT_TRUE(WaitUntil([&] { return walking && view.itemsShown >= 20; }));

    view.confirmAnswer = false;
    EXPECT_EQ(driver.StopScan(), 0);
    EXPECT_LE(view.itemsWhileAsking, 1);  // at most the item it was on when asked
    int after = view.itemsShown;
    EXPECT_TRUE(WaitUntil([&] { return view.itemsShown > after + 5; })) << "No did not let the scan go on";

    view.confirmAnswer = true;
    EXPECT_EQ(driver.StopScan(), 1);
    EXPECT_LE(view.itemsWhileAsking, 1);
    ASSERT_TRUE(driver.WaitForScanThread(20000));
    Session().SetEvents(nullptr);
    EXPECT_TRUE(App().scanStopped);
}

}  // namespace
