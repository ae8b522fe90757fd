#include <gtest/gtest.h>

#include "TestSupport.h"
#include "scan/ScanDriver.h"

namespace {

TEST(AddFinding, CountsPerGroupAndWritesTheCountsBeforeRaisingThem) {
    CheckRun run;
    ScanModel& model = App();
    ScanResult f = MakeFinding(1, L"HKEY_CURRENT_USER\\Software\\A", L"v", L"data", L"REGISTRY_ERROR_11");
    AddFinding(model.historyResults, 2, f);
    f.valueName = L"changed after the first append";
    AddFinding(model.historyResults, 2, f);
    AddFinding(model.soundResults, 3, MakeFinding(1, L"HKEY_CURRENT_USER\\AppEvents\\x", L"", L"", L"REGISTRY_ERROR_27"));

    EXPECT_EQ(run.view.Text(kScanPage, 1063), L"2");
    EXPECT_EQ(run.view.Text(kScanPage, 1064), L"1");
    EXPECT_EQ(run.view.Text(kScanPage, 1075), L"3");
    EXPECT_EQ(run.view.Text(kScanPage, 1062), L"");
    EXPECT_EQ(model.groupCounts[0], 1);
    EXPECT_EQ(model.groupCounts[1], 3);
    EXPECT_EQ(model.groupCounts[2], 2);
    EXPECT_EQ(model.totalCount, 4);
    ASSERT_EQ(model.historyResults.size(), 2u);
    // The list keeps a copy as it was when appended.
    EXPECT_EQ(model.historyResults[0].valueName, L"v");
    EXPECT_EQ(model.historyResults[1].valueName, L"changed after the first append");
    // The group label is written before the total label, each with the count before the raise.
    std::vector<std::string> events = run.view.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "text:1063=1");
    EXPECT_EQ(events[1], "text:1075=1");
}

TEST(ScanModel, ListsAreDeclaredInOrderWithTheirGroups) {
    const char* expected[] = {"comResults",      "sharedDllResults", "classResults",   "serviceResults",
                              "uninstallResults", "appPathResults",   "fontResults",    "helpFileResults",
                              "startMenuResults", "historyResults",   "shortcutResults", "soundResults",
                              "driverResults",    "fileExtResults",   "emptyUserKeyResults"};
    const int groups[] = {1, 1, 1, 1, 3, 1, 1, 1, 2, 2, 2, 3, 1, 1, 3};
    const std::vector<ResultListInfo>& lists = AllResultLists();
    ASSERT_EQ(lists.size(), 15u);
    for (size_t i = 0; i < lists.size(); ++i) {
        EXPECT_STREQ(lists[i].name, expected[i]);
        EXPECT_EQ(lists[i].group, groups[i]) << expected[i];
    }
}

}  // namespace
