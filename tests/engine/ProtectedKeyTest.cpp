// A finding in a key the program may read but not change is listed as
// protected by Windows: not ticked, and never deleted by a repair.
#include <gtest/gtest.h>

#include "ClassCheckTestSupport.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"
#include "checks/FindingReasons.h"
#include "repair/RepairEngine.h"
#include "scan/FindingSelection.h"

namespace {

class SilentFixView : public IFixView {
public:
    void SetStatus(const std::wstring&) override {}
    void SetFixedCount(const std::wstring&) override {}
    void ShowPage(FixEndPage) override {}
    void ShowWarning(const std::wstring&) override {}
    void EndFixingPage() override {}
};

TEST(ProtectedKeys, AReadOnlyStaleExtensionIsListedAsProtectedAndNeverDeleted) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\.gone]
@="gonefile"
[HKCR\.locked]
@="gonefile")");
    reg.MakeReadOnly(L"HKCR\\.locked");
    CheckRun run;
    run.Run(CheckFileExtensions);
    // The same two findings for each; the read-only key's are protected.
    EXPECT_EQ(Describe(App().fileExtResults), (Lines{Hkcr(1, L".gone", L"", L"gonefile", L"REGISTRY_ERROR_21"),
                                                     Hkcr(0, L".gone", L"", L"", L"REGISTRY_ERROR_4"),
                                                     Hkcr(1, L".locked", L"", L"gonefile", L"REGISTRY_PROTECTED"),
                                                     Hkcr(0, L".locked", L"", L"", L"REGISTRY_PROTECTED")}));
    const ResultList& found = App().fileExtResults;
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(found[0].ticked);
    EXPECT_FALSE(found[2].ticked);
    EXPECT_FALSE(found[3].ticked);
    EXPECT_EQ(FindingReason(found[3]).rfind(L"Protected by Windows: left alone", 0), 0u);
    EXPECT_EQ(FindingAction(found[3]), L"Leaves it alone");

    // Ticking everything leaves them out; a repair that is handed them anyway leaves them alone.
    TickAll(true);
    EXPECT_FALSE(found[2].ticked);
    EXPECT_FALSE(found[3].ticked);
    for (ScanResult& finding : App().fileExtResults) finding.ticked = true;
    SilentFixView view;
    const RepairCounts counts = RepairFindings(App(), view);
    EXPECT_EQ(counts.fixed, 2);  // .gone's value, then its key
    EXPECT_EQ(counts.failed, 0);
    EXPECT_FALSE(reg.KeyExists(L"HKCR\\.gone"));
    EXPECT_TRUE(reg.ValueExists(L"HKCR\\.locked", L""));
    App().ResetForScan();
}

}  // namespace
