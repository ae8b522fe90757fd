/*
 * Runs CheckHelpFiles on a sandboxed registry whose two help lists store a file name as the value
 * name and its folder as the data. The tests write values and files, run the check once, and
 * compare the findings in the shared App() object with expected ones as text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"

namespace {

const std::wstring kHelp = L"SOFTWARE\\Microsoft\\Windows\\Help";
const std::wstring kHtmlHelp = L"SOFTWARE\\Microsoft\\Windows\\Html Help";

std::string Finding(const std::wstring& key, const std::wstring& name, const std::wstring& folder) {
    return Describe(MakeFinding(1, L"HKEY_LOCAL_MACHINE\\" + key, name, folder, L"REGISTRY_ERROR_25"));
}

TEST(HelpFileCheck, ValuesNameAFileInTheFolderTheyHold) {
    RegistrySandbox reg;
    TempFolder tmp;
    tmp.MakeFile(L"help\\app.hlp");
    tmp.MakeFile(L"help dir\\spaced.chm");
    const std::wstring folder = tmp.Path(L"help");
    // Blanks and quotes around a folder are tolerated: spaced.chm is found through this text. The
    // finding for gone.chm still shows the text exactly as stored.
    const std::wstring spaced = L"  \"" + tmp.Path(L"help dir") + L"\" ";
    reg.SetString(L"HKLM\\" + kHelp, L"app.hlp", folder);
    reg.SetString(L"HKLM\\" + kHelp, L"trailing.hlp", folder + L"\\");
    reg.SetString(L"HKLM\\" + kHelp, L"gone.hlp", folder);
    // The file exists, but a name is only looked for below the folder in the data, so a full path
    // is reported.
    reg.SetString(L"HKLM\\" + kHelp, tmp.Path(L"help\\app.hlp"), folder);  // a full path as name
    reg.SetString(L"HKLM\\" + kHelp, L"env.hlp", L"%TEMP%");
    reg.SetString(L"HKLM\\" + kHelp, L"empty.hlp", L"");
    reg.SetString(L"HKLM\\" + kHelp, L"", folder);
    // Not expected as a finding because of its type; the empty folder and the default value above
    // are passed over as well.
    reg.SetString(L"HKLM\\" + kHelp, L"expand.hlp", folder, REG_EXPAND_SZ);
    reg.SetString(L"HKLM\\" + kHtmlHelp, L"spaced.chm", spaced);
    reg.SetString(L"HKLM\\" + kHtmlHelp, L"gone.chm", spaced);
    // Created after its value but before the run. Its folder ends in a backslash, which must not
    // spoil the joined path.
    tmp.MakeFile(L"help\\trailing.hlp");

    CheckRun run;
    run.Run(CheckHelpFiles);
    std::vector<std::string> expected = {
        Finding(kHelp, L"gone.hlp", folder),
        Finding(kHelp, tmp.Path(L"help\\app.hlp"), folder),
        Finding(kHelp, L"env.hlp", L"%TEMP%"),
        Finding(kHtmlHelp, L"gone.chm", spaced),
    };
    std::vector<std::string> got = Describe(App().helpFileResults);
    // Both lists are walked, the classic one first.
    ASSERT_EQ(got.size(), expected.size());
    // Compared before sorting, which would lose the order of the lists. The size assertion above
    // keeps back() from being called on an empty vector.
    EXPECT_EQ(got.back(), expected.back());
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST(HelpFileCheck, HtmlHelpListIsWalkedWithoutTheClassicOne) {
    RegistrySandbox reg;
    reg.SetString(L"HKLM\\" + kHtmlHelp, L"a.chm", L"C:\\nowhere");
    reg.SetString(L"HKLM\\" + kHtmlHelp, L"b.chm", L"C:\\nowhere");
    // Nothing stands before the semicolon here, and the entry still has to match b.chm.
    App().ignoreList = {L";HKEY_LOCAL_MACHINE\\" + kHtmlHelp + L"|b.chm|C:\\nowhere"};
    CheckRun run;
    run.Run(CheckHelpFiles);
    App().ignoreList.clear();
    EXPECT_EQ(Describe(App().helpFileResults), std::vector<std::string>{Finding(kHtmlHelp, L"a.chm", L"C:\\nowhere")});
    EXPECT_EQ(App().totalCount, 2);
}

}  // namespace
