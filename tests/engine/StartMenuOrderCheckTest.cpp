/*
 * Checks which saved Start menu order keys are reported as left over, by comparing them with real
 * folders in a temporary directory. The fixture plants the user's menu and the order keys; each
 * test then sets the all-users folder itself, because that value decides whether the check reports
 * anything.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"

namespace {

const std::wstring kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const std::wstring kOrder = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu2\\Programs";

std::string Finding(const std::wstring& name) {
    return Describe(MakeFinding(0, L"HKEY_CURRENT_USER\\" + kOrder + L"\\" + name, L"", L"", L"REGISTRY_ERROR_22"));
}

class StartMenuOrderCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.MakeFolder(L"common\\Accessories");
        tmp.MakeFolder(L"user\\Games\\Nested");
        tmp.MakeFolder(L"user\\Tools");
        tmp.MakeFile(L"user\\shortcut.lnk");
        reg.SetString(L"HKCU\\" + kShellFolders, L"Programs", tmp.Path(L"user"));
        // Accessories exists only in the common menu and Tools only in the user's. GAMES differs
        // from the folder Games in case, Nested lies one level too deep, shortcut.lnk is a file,
        // and Gone matches nothing.
        for (const wchar_t* name : {L"Accessories", L"Tools", L"GAMES", L"Nested", L"shortcut.lnk", L"Gone"})
            reg.CreateKey(L"HKCU\\" + kOrder + L"\\" + name + L"\\sub");
    }

    RegistrySandbox reg;
    TempFolder tmp;
};

TEST_F(StartMenuOrderCheckTest, OrderKeysOfFirstLevelProgramFoldersOfEitherMenuAreKept) {
    // The trailing backslash is deliberate: Accessories must be found all the same.
    reg.SetString(L"HKLM\\" + kShellFolders, L"Common Programs", tmp.Path(L"common\\"));
    App().ignoreList = {L";HKEY_CURRENT_USER\\" + kOrder + L"\\Gone|{Default}|"};
    CheckRun run;
    run.Run(CheckStartMenuOrder);
    App().ignoreList.clear();
    std::vector<std::string> got = Describe(App().startMenuResults);
    std::sort(got.begin(), got.end());
    std::vector<std::string> expected = {Finding(L"GAMES"), Finding(L"Nested"), Finding(L"shortcut.lnk")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // Three findings plus the ignored Gone: an ignored key is still counted.
    EXPECT_EQ(App().groupCounts[1], 4);
}

// With an empty common path even Gone, which has no folder anywhere, must not be reported.
TEST_F(StartMenuOrderCheckTest, NothingIsReportedWithoutTheAllUsersFolder) {
    reg.SetString(L"HKLM\\" + kShellFolders, L"Common Programs", L"");
    CheckRun run;
    run.Run(CheckStartMenuOrder);
    EXPECT_TRUE(App().startMenuResults.empty());
}

}  // namespace
