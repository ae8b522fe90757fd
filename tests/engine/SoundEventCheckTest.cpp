#include <gtest/gtest.h>

#include <algorithm>

#include "EnvironmentOverride.h"
#include "KeyChain.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"
#include "scan/ScanDriver.h"

namespace {

const std::wstring kApps = L"AppEvents\\Schemes\\Apps";

std::string Finding(const std::wstring& leaf, const std::wstring& text) {
    return Describe(MakeFinding(1, L"HKEY_CURRENT_USER\\" + kApps + L"\\" + leaf, L"", text, L"REGISTRY_ERROR_27"));
}

std::vector<std::string> SortedFindings() {
    std::vector<std::string> got = Describe(App().soundResults);
    std::sort(got.begin(), got.end());
    return got;
}

// Runs with the temporary folder as the current folder, where bare names are looked for.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder) {
        GetCurrentDirectoryW(MAX_PATH, saved);
        SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentFolder() { SetCurrentDirectoryW(saved); }

private:
    wchar_t saved[MAX_PATH];
};

TEST(SoundEventCheck, DefaultAndCurrentSchemesNameExistingSoundFiles) {
    RegistrySandbox reg;
    TempFolder tmp;
    const std::wstring ding = tmp.MakeFile(L"Media\\ding.wav");
    tmp.MakeFile(L"here.wav");
    CurrentFolder current(tmp.Path());
    EnvironmentOverride media(L"VT_MEDIA", tmp.Path(L"Media"));
    const std::wstring gone = tmp.Path(L"Media\\gone.wav");
    auto set = [&](const std::wstring& key, const std::wstring& text, DWORD type = REG_SZ) {
        reg.SetString(L"HKCU\\" + kApps + L"\\" + key, L"", text, type);
    };
    set(L".Default\\Close\\.Current", gone);
    set(L".Default\\Close\\.Default", ding);
    set(L".Default\\Open\\.default", L"%VT_MEDIA%\\gone.wav", REG_EXPAND_SZ);
    set(L".Default\\Open\\.CURRENT", L"\"%VT_MEDIA%\\ding.wav\"", REG_EXPAND_SZ);
    set(L".Default\\Open\\Jungle", gone);  // a named scheme
    set(L".Default\\Open", gone);          // an event's own value
    set(L".Default", gone);                // an application's own value
    set(L"App\\Bare\\.Current", L"here.wav");
    set(L"App\\Absent\\.Current", L"absent.wav");
    set(L"App\\Silent\\.Current", L"");
    reg.SetDword(L"HKCU\\" + kApps + L"\\App\\Number\\.Current", L"", 5);
    reg.SetString(L"HKCU\\" + kApps + L"\\App\\Named\\.Current", L"File", gone);
    // A ".Current" with a subkey is no leaf: the walk goes into the subkey.
    set(L"App\\Nested\\.Current", gone);
    set(L"App\\Nested\\.Current\\.Default", gone);
    set(L"App\\Nested\\.Current\\Other", gone);
    set(L"App\\Ignored\\.Current", gone);
    App().ignoreList = {L";HKEY_CURRENT_USER\\" + kApps + L"\\App\\Ignored\\.Current|{Default}|" + gone};

    CheckRun run;
    run.Run(CheckSoundEvents);
    App().ignoreList.clear();
    std::vector<std::string> expected = {
        Finding(L".Default\\Close\\.Current", gone),
        Finding(L".Default\\Open\\.default", L"%VT_MEDIA%\\gone.wav"),
        Finding(L"App\\Absent\\.Current", L"absent.wav"),
        Finding(L"App\\Nested\\.Current\\.Default", gone),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedFindings(), expected);
    EXPECT_EQ(App().groupCounts[2], 5);
}

void RunSoundCheck() { CheckSoundEvents(); }

TEST(SoundEventCheck, WalksTreesThousandsOfLevelsDeepOnTheScanThreadStack) {
    RegistrySandbox reg;
    const int depth = 4000;
    // Every level is a ".Current" scheme key; only the deepest one is a leaf.
    KeyChain chain(HKEY_CURRENT_USER, kApps + L"\\Deep", depth, L".Current", L"C:\\gone\\deep.wav");
    ASSERT_TRUE(chain.Complete());
    // The scan thread's stack, and the smallest one a thread gets here, which a
    // walk that keeps its levels on the stack would not survive at this depth.
    for (unsigned stack : {kScanThreadStackBytes, 1024u * 1024u}) {
        CheckRun run;
        Session().SetEvents(nullptr);  // thousands of long labels are not the point here
        ASSERT_TRUE(RunOnThreadWithStack(RunSoundCheck, stack)) << stack;
        ASSERT_EQ(App().soundResults.size(), 1u);
        EXPECT_EQ(App().soundResults[0].subKey, chain.DeepestPath());
    }
}

}  // namespace
