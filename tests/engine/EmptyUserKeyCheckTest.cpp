#include <gtest/gtest.h>

#include <algorithm>

#include "KeyChain.h"
#include "PlantedSecurity.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"
#include "scan/ScanDriver.h"

namespace {

std::string Finding(const std::wstring& path) {
    return Describe(MakeFinding(0, L"HKEY_USERS\\" + path, L"", L"", L"REGISTRY_ERROR_18"));
}

std::vector<std::string> SortedFindings() {
    std::vector<std::string> got = Describe(App().emptyUserKeyResults);
    std::sort(got.begin(), got.end());
    return got;
}

TEST(EmptyUserKeyCheck, KeysWithoutValuesAndSubkeysAreReported) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKU\S-1-5-21-7\Software\Empty]
[HKU\S-1-5-21-7\Software\DefaultOnly]
@="x"
[HKU\S-1-5-21-7\Software\Parent\Leaf]
[HKU\S-1-5-21-7\Software\Ignored]
[HKU\S-1-5-21-7\Locked\Below]
[HKU\S-1-5-21-7_Classes\.junk]
[HKU\S-1-5-21-8]
[HKU\S-1-5-18\Empty]
[HKU\S-1-5-19\Empty]
[HKU\S-1-5-19_Classes\Empty]
[HKU\S-1-5-20\Empty]
[HKU\s-1-5-20_CLASSES\Empty]
[HKU\.DEFAULT\Empty])");
    reg.MakeReadOnly(L"HKU\\S-1-5-21-7\\Locked");
    App().ignoreList = {L";HKEY_USERS\\S-1-5-21-7\\Software\\Ignored|{Default}|"};

    CheckRun run;
    run.Run(CheckEmptyUserKeys);
    App().ignoreList.clear();
    // People's accounts only, and never a hive's root (S-1-5-21-8): the
    // system's and the service accounts' hives and .DEFAULT are nobody's
    // profile. An empty tree is reported at its top (Parent, not Leaf).
    std::vector<std::string> expected = {
        Finding(L"S-1-5-21-7\\Software\\Empty"),
        Finding(L"S-1-5-21-7\\Software\\Parent"),
        Finding(L"S-1-5-21-7_Classes\\.junk"),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedFindings(), expected);
    EXPECT_EQ(App().totalCount, 4);
    EXPECT_EQ(run.view.Item().rfind(L"HKEY_USERS\\", 0), 0u);
}

// A tree that holds no value is one finding, at its top, so that one repair
// leaves no empty parent behind; whatever stays (a value, a key kept by
// design, one with security of its own, an ignored one) ends the climb below
// it, and the empty trees beside it are reported each at its own top.
TEST(EmptyUserKeyCheck, AnEmptyTreeIsReportedOnceAtItsTop) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKU\S-1-5-21-7\Software\Tree\A\B\C]
[HKU\S-1-5-21-7\Software\Tree\A\D]
[HKU\S-1-5-21-7\Software\Tree\E]
[HKU\S-1-5-21-7\Software\Valued\Empty\Deeper]
[HKU\S-1-5-21-7\Software\Valued\Full\Deeper]
"v"="1"
[HKU\S-1-5-21-7\Software\Vendor\Microsoft\SystemCertificates]
[HKU\S-1-5-21-7\Software\Microsoft\SystemCertificates\My\Certificates]
[HKU\S-1-5-21-7\Software\Microsoft\Junk\Deeper]
[HKU\S-1-5-21-7\Software\Secured\App]
[HKU\S-1-5-21-7\Software\Secured\Plain]
[HKU\S-1-5-21-7\Software\WithIgnored\Ignored]
[HKU\S-1-5-21-7\Software\WithIgnored\Other\Deeper]
[HKU\S-1-5-21-7\Software\AppDataLow\Software\Vendor]
[HKU\S-1-5-21-7\AppEvents\Schemes\Apps\App\Event]
[HKU\S-1-5-21-7\AppEvents\Schemes\Apps\Gone]
[HKU\S-1-5-21-7\Keep]
"v"="1")");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, L"S-1-5-21-7\\Software\\Secured\\App", 0,
                            READ_CONTROL | WRITE_DAC | WRITE_OWNER, &key),
              ERROR_SUCCESS);
    ASSERT_TRUE(PlantSecurity(key, PlantedSecurity::kAppPackageEntry));
    RegCloseKey(key);
    App().ignoreList = {L";HKEY_USERS\\S-1-5-21-7\\Software\\WithIgnored\\Ignored|{Default}|"};

    CheckRun run;
    run.Run(CheckEmptyUserKeys);
    App().ignoreList.clear();
    std::vector<std::string> expected = {
        Finding(L"S-1-5-21-7\\Software\\Tree"),
        Finding(L"S-1-5-21-7\\Software\\Valued\\Empty"),
        Finding(L"S-1-5-21-7\\Software\\Vendor"),
        Finding(L"S-1-5-21-7\\Software\\Microsoft\\Junk"),
        Finding(L"S-1-5-21-7\\Software\\Secured\\Plain"),
        Finding(L"S-1-5-21-7\\Software\\WithIgnored\\Other"),
        Finding(L"S-1-5-21-7\\Software\\AppDataLow\\Software"),
        Finding(L"S-1-5-21-7\\AppEvents\\Schemes\\Apps\\Gone"),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedFindings(), expected);
}

// Signals the stop when the walk shows its n-th key.
class StoppingView : public RecordingView {
public:
    explicit StoppingView(int stopAt) : stopAt(stopAt) {}
    void ItemExamined(const std::wstring& text) override {
        RecordingView::ItemExamined(text);
        if (++shown == stopAt) Session().RequestStop();
    }
    int shown = 0;

private:
    int stopAt;
};

TEST(EmptyUserKeyCheck, StopEndsTheWalkWithinOneKey) {
    RegistrySandbox reg;
    for (int i = 0; i < 6; ++i) reg.CreateKey(L"HKU\\S-1-5-21-7\\k" + std::to_wstring(i));
    reg.CreateKey(L"HKU\\S-1-5-21-8\\k");
    CheckRun run;
    StoppingView view(3);
    Session().SetEvents(&view);
    run.Run(CheckEmptyUserKeys);
    EXPECT_EQ(view.shown, 3);
    EXPECT_EQ(SortedFindings(), (std::vector<std::string>{Finding(L"S-1-5-21-7\\k0"), Finding(L"S-1-5-21-7\\k1")}));

    CheckRun stopped(true);
    stopped.Run(CheckEmptyUserKeys);
    EXPECT_TRUE(App().emptyUserKeyResults.empty());
    EXPECT_TRUE(stopped.view.Events().empty());
}

void RunEmptyKeyCheck() { CheckEmptyUserKeys(); }

TEST(EmptyUserKeyCheck, WalksTreesThousandsOfLevelsDeepOnTheScanThreadStack) {
    RegistrySandbox reg;
    const int depth = 4000;
    KeyChain chain(HKEY_USERS, L"S-1-5-21-7", depth, L"u");
    ASSERT_TRUE(chain.Complete());
    // The scan thread's stack, and the smallest one a thread gets here, which a
    // walk that keeps its levels on the stack would not survive at this depth.
    for (unsigned stack : {kScanThreadStackBytes, 1024u * 1024u}) {
        CheckRun run;
        Session().SetEvents(nullptr);  // thousands of long labels are not the point here
        ASSERT_TRUE(RunOnThreadWithStack(RunEmptyKeyCheck, stack)) << stack;
        // The whole chain is one empty tree: its top.
        EXPECT_EQ(Describe(App().emptyUserKeyResults), std::vector<std::string>{Finding(L"S-1-5-21-7\\u")});
    }
}

}  // namespace
