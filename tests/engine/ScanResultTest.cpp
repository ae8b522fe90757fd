#include <gtest/gtest.h>

#include <set>

#include "RegistrySandbox.h"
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
    AddFinding(model.soundResults, 3,
               MakeFinding(1, L"HKEY_CURRENT_USER\\AppEvents\\x", L"", L"", L"REGISTRY_ERROR_27"));

    EXPECT_EQ(run.view.GroupCount(2), L"2");
    EXPECT_EQ(run.view.GroupCount(3), L"1");
    EXPECT_EQ(run.view.Total(), L"3");
    EXPECT_EQ(run.view.GroupCount(1), L"");
    EXPECT_EQ(model.groupCounts[0], 1);
    EXPECT_EQ(model.groupCounts[1], 3);
    EXPECT_EQ(model.groupCounts[2], 2);
    EXPECT_EQ(model.totalCount, 4);
    ASSERT_EQ(model.historyResults.size(), 2u);
    // The list keeps a copy as it was when appended.
    EXPECT_EQ(model.historyResults[0].valueName, L"v");
    EXPECT_EQ(model.historyResults[1].valueName, L"changed after the first append");
    // The counts come before the raise.
    std::vector<std::string> events = run.view.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "count:2=1 total=1");
}

// A key or value that two checks find is one row, kept by the first list to
// find it, and counted once; a new scan starts afresh.
TEST(AddFinding, OneRowPerKeyOrValueAcrossLists) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCU\Software\Exts\.x\OpenWithList]
[HKCU\Software\Mru]
"a"="1"
[HKLM\Software\Mru])");
    CheckRun run;
    ScanModel& model = App();
    const wchar_t kList[] = L"HKEY_CURRENT_USER\\Software\\Exts\\.x\\OpenWithList";
    const wchar_t kMru[] = L"HKEY_CURRENT_USER\\Software\\Mru";
    const struct {
        ResultList* list;
        int group;
        ScanResult finding;
        bool listed;
    } cases[] = {
        {&model.fileExtResults, 1, MakeFinding(0, kList, L"", L"", L"REGISTRY_ERROR_19"), true},
        {&model.emptyUserKeyResults, 3,
         MakeFinding(0, L"HKEY_CURRENT_USER\\SOFTWARE\\exts\\.X\\OPENWITHLIST", L"", L"", L"REGISTRY_ERROR_18"), false},
        {&model.historyResults, 2, MakeFinding(1, kMru, L"a", L"1", L"REGISTRY_ERROR_11"), true},
        {&model.soundResults, 3, MakeFinding(1, kMru, L"A", L"1", L"REGISTRY_ERROR_27"), false},
        {&model.soundResults, 3, MakeFinding(1, kMru, L"b", L"1", L"REGISTRY_ERROR_27"), true},
        // The key itself, and its default value, are other things to delete than its value "a".
        {&model.comResults, 1, MakeFinding(0, kMru, L"", L"", L"REGISTRY_ERROR_1"), true},
        {&model.comResults, 1, MakeFinding(1, kMru, L"", L"", L"REGISTRY_ERROR_1"), true},
        {&model.comResults, 1, MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Mru", L"", L"", L"REGISTRY_ERROR_1"),
         true},
        // A key that is not there is known by its path.
        {&model.driverResults, 1, MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Gone", L"", L"", L"E"), true},
        {&model.driverResults, 1, MakeFinding(0, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\GONE", L"", L"", L"E"), false},
    };
    int listed = 0;
    for (const auto& c : cases) {
        const size_t before = c.list->size();
        AddFinding(*c.list, c.group, c.finding);
        EXPECT_EQ(c.list->size(), before + (c.listed ? 1 : 0))
            << Narrow(c.finding.keyPath) << " " << Narrow(c.finding.valueName);
        listed += c.listed ? 1 : 0;
    }
    EXPECT_EQ(model.totalCount, listed + 1);
    EXPECT_EQ(model.groupCounts[2], 2) << "the sound list's one value";
    EXPECT_TRUE(model.emptyUserKeyResults.empty());
    EXPECT_EQ(run.view.Total(), std::to_wstring(listed));

    model.ResetForScan();
    AddFinding(model.emptyUserKeyResults, 3, cases[1].finding);
    EXPECT_EQ(model.emptyUserKeyResults.size(), 1u);
}

// The table that the console, the backup and the repair go by names every
// list of the model once, in declared order, each under a name of its own
// and in one of the three groups; what ResetForScan clears is every list.
TEST(ScanModel, TheListTableCoversTheModelOnce) {
    const std::vector<ResultListInfo>& lists = AllResultLists();
    ScanModel model;
    // The lists lead the model, one after the other.
    const auto offset = [&](const void* member) {
        return static_cast<size_t>(reinterpret_cast<const char*>(member) - reinterpret_cast<const char*>(&model));
    };
    ASSERT_EQ(lists.size(), offset(&model.groupCounts) / sizeof(ResultList));
    std::set<std::string> names;
    for (size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(offset(&(model.*lists[i].list)), i * sizeof(ResultList)) << lists[i].name;
        EXPECT_TRUE(names.insert(lists[i].name).second) << lists[i].name;
        EXPECT_STRNE(ScanGroupName(lists[i].group), L"") << lists[i].name;
        (model.*lists[i].list).push_back(ScanResult());
    }
    model.ResetForScan();
    for (const ResultListInfo& info : lists) EXPECT_TRUE((model.*info.list).empty()) << info.name;
}

}  // namespace
