#include <gtest/gtest.h>

#include <algorithm>

#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"

namespace {

const std::wstring kFonts = L"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring kShellFolders = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string Finding(const std::wstring& font, const std::wstring& text) {
    return Describe(MakeFinding(1, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", font,
                                text, L"REGISTRY_ERROR_24"));
}

std::vector<std::string> SortedFindings() {
    std::vector<std::string> got = Describe(App().fontResults);
    std::sort(got.begin(), got.end());
    return got;
}

TEST(FontCheck, BareNamesAreLookedForInTheWindowsFontsFolder) {
    RegistrySandbox reg;
    TempFolder tmp;
    EnvironmentOverride windir(L"windir", tmp.MakeFolder(L"win"));
    tmp.MakeFile(L"win\\fonts\\arial.ttf");
    const std::wstring elsewhere = tmp.MakeFile(L"other\\elsewhere.ttf");
    reg.SetString(kFonts, L"Arial (TrueType)", L"arial.ttf");
    reg.SetString(kFonts, L"Gone (TrueType)", L"gone.ttf");
    reg.SetString(kFonts, L"Elsewhere (TrueType)", elsewhere);
    reg.SetString(kFonts, L"Missing Full (TrueType)", tmp.Path(L"win\\fonts\\gone2.ttf"));
    reg.SetString(kFonts, L"Quoted", L"\"arial.ttf\"");
    reg.SetString(kFonts, L"Spaced", L" arial.ttf");
    reg.SetString(kFonts, L"Elsewhere by name", L"elsewhere.ttf");  // not in the fonts folder
    reg.SetString(kFonts, L"", L"gone.ttf");                        // the default value
    reg.SetString(kFonts, L"Expand", L"gone.ttf", REG_EXPAND_SZ);
    reg.SetString(kFonts, L"Empty", L"");
    reg.CreateKey(kShellFolders);  // present, but its default value is not set

    CheckRun run;
    run.Run(CheckFonts);
    std::vector<std::string> expected = {
        Finding(L"Gone (TrueType)", L"gone.ttf"),
        Finding(L"Missing Full (TrueType)", tmp.Path(L"win\\fonts\\gone2.ttf")),
        Finding(L"Quoted", L"\"arial.ttf\""),
        Finding(L"Spaced", L" arial.ttf"),
        Finding(L"Elsewhere by name", L"elsewhere.ttf"),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedFindings(), expected);

    // Deleting the file turns the font into a finding.
    DeleteFileW(tmp.Path(L"win\\fonts\\arial.ttf").c_str());
    CheckRun again;
    again.Run(CheckFonts);
    EXPECT_EQ(App().fontResults.size(), expected.size() + 1);
}

TEST(FontCheck, ShellFoldersFontsValueNamesTheFontsFolder) {
    RegistrySandbox reg;
    TempFolder tmp;
    EnvironmentOverride windir(L"windir", tmp.MakeFolder(L"win"));
    tmp.MakeFile(L"win\\fonts\\a.ttf");
    tmp.MakeFile(L"myfonts\\b.ttf");
    tmp.MakeFile(L"defaultvalue\\a.ttf");
    reg.SetString(kShellFolders, L"Fonts", tmp.Path(L"myfonts"));  // no trailing backslash
    // Windows never writes the default value: it names no folder.
    reg.SetString(kShellFolders, L"", tmp.Path(L"defaultvalue"));
    reg.SetString(kFonts, L"A", L"a.ttf");
    reg.SetString(kFonts, L"B", L"b.ttf");
    reg.SetString(kFonts, L"C", L"c.ttf");
    App().ignoreList = {L"x;HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts|C|c.ttf"};

    CheckRun run;
    run.Run(CheckFonts);
    App().ignoreList.clear();
    EXPECT_EQ(SortedFindings(), std::vector<std::string>{Finding(L"A", L"a.ttf")});
    EXPECT_EQ(App().groupCounts[0], 2);

    // A "Fonts" value that is no text names no folder either: the Windows folder's is used.
    reg.SetDword(kShellFolders, L"Fonts", 1);
    CheckRun fallback;
    fallback.Run(CheckFonts);
    EXPECT_EQ(SortedFindings(), (std::vector<std::string>{Finding(L"B", L"b.ttf"), Finding(L"C", L"c.ttf")}));
}

}  // namespace
