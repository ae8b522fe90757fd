/*
 * Runs CheckFonts on a sandboxed registry and a temporary Windows folder and compares what it
 * reports with findings built by hand. A test sets up files, environment and registry values
 * first, because the run reads them as they stand at that moment. Results come back through the
 * shared App() object, both sides pass through Describe, and they are compared as sorted text, so
 * the order in which the registry lists its values does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"

namespace {

const std::wstring kFonts = L"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring kShellFolders = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The key is spelled with the full root name here, although values are written through the short
// HKLM form; findings carry the long form.
std::string Finding(const std::wstring& font, const std::wstring& text) {
    return Describe(MakeFinding(1, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", font,
                                text, L"REGISTRY_ERROR_24"));
}

// "A" gives "a.ttf".
std::wstring LowerFile(const std::wstring& font) {
    std::wstring file = font + L".ttf";
    // The call lowers the buffer in place and takes its length, so only the characters of the
    // string are touched.
    CharLowerBuffW(&file[0], static_cast<DWORD>(file.size()));
    return file;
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
    // This file exists, but outside the fonts folder. Its full path is therefore accepted, while
    // its bare name further down is reported.
    const std::wstring elsewhere = tmp.MakeFile(L"other\\elsewhere.ttf");
    reg.SetString(kFonts, L"Arial (TrueType)", L"arial.ttf");
    reg.SetString(kFonts, L"Gone (TrueType)", L"gone.ttf");
    reg.SetString(kFonts, L"Elsewhere (TrueType)", elsewhere);
    reg.SetString(kFonts, L"Missing Full (TrueType)", tmp.Path(L"win\\fonts\\gone2.ttf"));
    // Neither quotes nor a leading blank are stripped from font data: arial.ttf exists, yet this
    // value and the next are both expected as findings.
    reg.SetString(kFonts, L"Quoted", L"\"arial.ttf\"");
    reg.SetString(kFonts, L"Spaced", L" arial.ttf");
    reg.SetString(kFonts, L"Elsewhere by name", L"elsewhere.ttf");  // not in the fonts folder
    reg.SetString(kFonts, L"", L"gone.ttf");                        // the default value
    // Only plain REG_SZ text is judged, so this missing file is not expected as a finding, and
    // neither is the empty text below.
    reg.SetString(kFonts, L"Expand", L"gone.ttf", REG_EXPAND_SZ);
    reg.SetString(kFonts, L"Empty", L"");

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
    // A second run replaces the first one's results: five findings become six, not eleven.
    CheckRun again;
    again.Run(CheckFonts);
    EXPECT_EQ(App().fontResults.size(), expected.size() + 1);
}

// Explorer names the fonts folder in Shell Folders' "Fonts" value; where it
// names none (no value, no key, or a value that is no text) the fonts folder
// of the Windows folder is the one.
TEST(FontCheck, TheFontsFolderIsTheOneShellFoldersNames) {
    const struct {
        const char* what;
        int fontsValue;  // 0: none, 1: the folder's path as text, 2: a number
        bool shellFoldersKey;
        // Listed in sorted order, because the expected findings built from it are compared without
        // being sorted.
        std::vector<std::wstring> reported;
    } cases[] = {
        {"a path without a trailing backslash", 1, true, {L"A"}},
        {"a number", 2, true, {L"B", L"C"}},
        {"no Fonts value among the others", 0, true, {L"B", L"C"}},
        {"no Shell Folders key", 0, false, {L"B", L"C"}},
    };
    for (const auto& c : cases) {
        RegistrySandbox reg;
        TempFolder tmp;
        EnvironmentOverride windir(L"windir", tmp.MakeFolder(L"win"));
        // No font is in both folders, so the findings tell which one was searched: myfonts gives
        // only A, the Windows folder gives B and C.
        tmp.MakeFile(L"win\\fonts\\a.ttf");
        tmp.MakeFile(L"myfonts\\b.ttf");
        tmp.MakeFile(L"myfonts\\c.ttf");
        // Makes the key exist without a Fonts value, and holds a folder that would change the
        // result if the wrong value were read.
        if (c.shellFoldersKey) reg.SetString(kShellFolders, L"Personal", tmp.Path(L"myfonts"));
        if (c.fontsValue == 1) reg.SetString(kShellFolders, L"Fonts", tmp.Path(L"myfonts"));
        if (c.fontsValue == 2) reg.SetDword(kShellFolders, L"Fonts", 1);
        reg.SetString(kFonts, L"A", L"a.ttf");
        reg.SetString(kFonts, L"B", L"b.ttf");
        reg.SetString(kFonts, L"C", L"c.ttf");

        CheckRun run;
        run.Run(CheckFonts);
        std::vector<std::string> expected;
        for (const std::wstring& font : c.reported) expected.push_back(Finding(font, LowerFile(font)));
        EXPECT_EQ(SortedFindings(), expected) << c.what;
    }
}

// An ignored font is neither listed nor counted.
TEST(FontCheck, IgnoredFontsAreNotListed) {
    RegistrySandbox reg;
    TempFolder tmp;
    EnvironmentOverride windir(L"windir", tmp.MakeFolder(L"win"));
    reg.SetString(kFonts, L"A", L"a.ttf");
    reg.SetString(kFonts, L"C", L"c.ttf");
    // The part after the semicolon is key, value name and data joined by bars, with the root name
    // in full; the label before it plays no part in the match.
    App().ignoreList = {L"x;HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts|C|c.ttf"};

    CheckRun run;
    run.Run(CheckFonts);
    // App() is shared with other tests, so the list is emptied before the checks, once the run has
    // used it.
    App().ignoreList.clear();
    EXPECT_EQ(SortedFindings(), std::vector<std::string>{Finding(L"A", L"a.ttf")});
    // One listed font goes with a count of 2, so this counter is not simply the number of
    // findings.
    EXPECT_EQ(App().groupCounts[0], 2);
}

}  // namespace
