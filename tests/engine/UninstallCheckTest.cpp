/*
 * Plants uninstall entries in a registry sandbox, with real files in a temporary folder, and
 * checks which commands, install sources and icons are reported. Tests build the expected findings
 * from the same table that fills the registry, so a case is written once and its text appears
 * unchanged in the finding. Both lists are sorted before they are compared, except where the order
 * of the findings is itself under test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"

namespace {

const std::wstring kUninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The kind is 0 for findings about the uninstall command, whether missing or broken, and 1 for
// InstallSource and DisplayIcon.
std::string Finding(const std::wstring& entry, int kind, const std::wstring& valueName, const std::wstring& text,
                    const wchar_t* code) {
    return Describe(MakeFinding(kind, L"HKEY_LOCAL_MACHINE\\" + kUninstall + entry, valueName, text, code));
}

class UninstallCheckTest : public ::testing::Test {
protected:
    void Set(const std::wstring& entry, const std::wstring& name, const std::wstring& text) {
        reg.SetString(L"HKLM\\" + kUninstall + entry, name, text);
    }
    std::vector<std::string> SortedFindings() {
        std::vector<std::string> got = Describe(App().uninstallResults);
        std::sort(got.begin(), got.end());
        return got;
    }

    RegistrySandbox reg;
    TempFolder tmp;
};

// Each command must be cut down to the one file whose absence makes it useless. Unquoted paths may
// hold spaces: "App Dir\gone.exe /silent" has to yield gone.exe, not "App". For rundll32 and
// regsvr32 the library counts as well, so the entry Rundll is reported for C:\gone\x.dll although
// its host exists.
TEST_F(UninstallCheckTest, UninstallCommandsAreTestedByTheProgramTheyRun) {
    const std::wstring app = tmp.MakeFile(L"App Dir\\unins000.exe");
    const std::wstring library = tmp.MakeFile(L"App Dir\\setup.dll");
    const std::wstring dashed = tmp.MakeFile(L"Acme - Tools\\unins.exe");
    tmp.MakeFile(L"onpath\\onpath.exe");
    // Replaces the search path, whose name Windows matches in any case. The folder with onpath.exe
    // comes second, so a search that stopped at the first folder would fail. MsiExec.exe and
    // rundll32.exe must pass without being on this path.
    EnvironmentOverride path(L"path", L"C:\\nowhere;" + tmp.Path(L"onpath"));
    const std::wstring gone = tmp.Path(L"App Dir\\gone.exe");
    struct Case {
        const wchar_t* entry;
        std::wstring command;
        bool missing;
    };
    const Case cases[] = {
        {L"Unquoted", tmp.Path(L"App Dir\\UNINS000.EXE /silent"), false},
        {L"UnquotedGone", gone + L" /silent", true},
        {L"Quoted", L"\"" + app + L"\" /x \"y\"", false},
        {L"QuotedGone", L"\"" + gone + L"\" /x", true},
        {L"WhollyQuoted", L"  \"" + app + L"\"", false},
        {L"Msi", L"MsiExec.exe /X{12345678-1234-1234-1234-123456789012}", false},
        // A host program's library is the file that matters.
        {L"Rundll", L"RunDll32.exe C:\\gone\\x.dll,Uninstall", true},
        {L"RundllPresent", L"rundll32.exe \"" + library + L"\",Uninstall", false},
        {L"Regsvr", L"\"C:\\gone\\regsvr32.exe\" /u x.dll", true},
        {L"RegsvrGone", L"regsvr32 /u /s C:\\gone\\x.dll", true},
        // The quotes end the program, whatever they hold; a lone leading quote runs on.
        {L"QuotedDash", L"\"" + dashed + L"\" -uninstall", false},
        {L"LoneQuote", L"\"" + app, false},
        {L"LoneQuoteArgs", L"\"" + app + L" /x", false},
        {L"OnPath", L"onpath.exe /remove", false},
        {L"OffPath", L"offpath.exe /remove", true},
        {L"Empty", L"", true},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        Set(c.entry, L"UninstallString", c.command);
        // The finding carries the command as it was stored, with its quotes and leading spaces. An
        // empty command is reported here too, as a value that names no program, and not with the
        // code for an entry without a command.
        if (c.missing) expected.push_back(Finding(c.entry, 0, L"UninstallString", c.command, L"REGISTRY_ERROR_33"));
    }
    std::sort(expected.begin(), expected.end());

    CheckRun run;
    run.Run(CheckUninstallEntries);
    EXPECT_EQ(SortedFindings(), expected);
}

// An entry needs a value named exactly UninstallString; the lower-case spelling counts as none.
// Only the number 1 in NoRemove excuses its absence here: 0 and the text "1" do not.
TEST_F(UninstallCheckTest, EntriesWithoutCommandAreReportedUnlessNotRemovable) {
    reg.CreateKey(L"HKLM\\" + kUninstall + L"NoCommand");
    Set(L"LowerCaseName", L"uninstallstring", L"C:\\x.exe");
    reg.SetDword(L"HKLM\\" + kUninstall + L"NoRemove1", L"NoRemove", 1);
    reg.SetDword(L"HKLM\\" + kUninstall + L"NoRemove0", L"NoRemove", 0);
    Set(L"NoRemoveText", L"NoRemove", L"1");  // reads as another number
    Set(L"Ignored", L"DisplayName", L"Ignored");
    // A number where text belongs still counts as a command being present, so this entry gives
    // neither the finding for a missing command nor the one for a missing program.
    reg.SetDword(L"HKLM\\" + kUninstall + L"Unreadable", L"UninstallString", 7);  // present though unreadable
    App().ignoreList = {L"a;HKEY_LOCAL_MACHINE\\" + kUninstall + L"Ignored|{Default}|"};

    CheckRun run;
    run.Run(CheckUninstallEntries);
    App().ignoreList.clear();
    std::vector<std::string> expected;
    for (const wchar_t* entry : {L"LowerCaseName", L"NoCommand", L"NoRemove0", L"NoRemoveText"})
        expected.push_back(Finding(entry, 0, L"", L"", L"REGISTRY_ERROR_32"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedFindings(), expected);
    // Four findings plus the ignored entry, which is counted though not listed.
    EXPECT_EQ(App().groupCounts[2], 5);
}

// InstallSource must name an existing folder once quotes and outer spaces are removed. DisplayIcon
// must name an existing file once the quotes, a leading "@" and the index are removed:
// "@%VT_APPDIR%\app.exe,-101" is tested as app.exe in the App folder. A packaged app's "@{...}"
// icon is not looked up at all.
TEST_F(UninstallCheckTest, InstallSourceAndDisplayIcon) {
    const std::wstring app = tmp.MakeFile(L"App\\app.exe");
    const std::wstring source = tmp.MakeFolder(L"Source");
    // The variable names a folder that exists, so the finding for SourceEnv can only come from
    // InstallSource being taken literally, while the same variable in DisplayIcon is expanded.
    EnvironmentOverride appDir(L"VT_APPDIR", tmp.Path(L"App"));
    struct Case {
        const wchar_t* entry;
        const wchar_t* name;
        std::wstring text;
        const wchar_t* code;  // null: nothing reported
    };
    const Case cases[] = {
        {L"SourceFolder", L"InstallSource", L"\"" + source + L"\"", nullptr},
        {L"SourceSpaced", L"InstallSource", L" " + source + L"  ", nullptr},
        {L"SourceGone", L"InstallSource", tmp.Path(L"Gone\\"), L"REGISTRY_ERROR_10"},
        {L"SourceEmpty", L"InstallSource", L"", L"REGISTRY_ERROR_10"},
        {L"SourceEnv", L"InstallSource", L"%VT_APPDIR%", L"REGISTRY_ERROR_10"},  // not expanded
        {L"IconIndexed", L"DisplayIcon", L"\"" + app + L"\",0", nullptr},
        {L"IconPlainIndexed", L"DisplayIcon", app + L",-101", nullptr},
        {L"IconEnv", L"DisplayIcon", L"%VT_APPDIR%\\app.exe", nullptr},
        {L"IconGone", L"DisplayIcon", tmp.Path(L"App\\gone.ico,0"), L"REGISTRY_ERROR_3"},
        {L"IconLoneQuote", L"DisplayIcon", L"\"" + app + L",0", nullptr},
        {L"IconModule", L"DisplayIcon", L"@%VT_APPDIR%\\app.exe,-101", nullptr},
        {L"IconModuleGone", L"DisplayIcon", L"@%VT_APPDIR%\\gone.dll,-101", L"REGISTRY_ERROR_3"},
        {L"IconPackage", L"DisplayIcon", L"@{App_1.0_x64__8wekyb3d8bbwe?ms-resource://App/Files/a.png}", nullptr},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        Set(c.entry, c.name, c.text);
        // Gives each entry a working command, so that the rule for commands stays silent and a
        // case yields at most the one finding it names.
        Set(c.entry, L"UninstallString", app);
        if (c.code) expected.push_back(Finding(c.entry, 1, c.name, c.text, c.code));
    }
    // One entry, three rules, reported in the order of the rules.
    Set(L"Many", L"UninstallString", L"C:\\gone\\u.exe");
    // The values are written in the reverse of the expected order, so the order of the findings
    // cannot simply follow the order of writing.
    Set(L"Many", L"DisplayIcon", L"C:\\gone\\u.ico");
    Set(L"Many", L"InstallSource", L"C:\\gone");
    CheckRun run;
    run.Run(CheckUninstallEntries);

    const std::vector<std::string> many = {
        Finding(L"Many", 1, L"InstallSource", L"C:\\gone", L"REGISTRY_ERROR_10"),
        Finding(L"Many", 1, L"DisplayIcon", L"C:\\gone\\u.ico", L"REGISTRY_ERROR_3"),
        Finding(L"Many", 0, L"UninstallString", L"C:\\gone\\u.exe", L"REGISTRY_ERROR_33"),
    };
    // Taken unsorted, because the order within the entry is the point: the three findings must
    // stand side by side, source first, then icon, then command.
    std::vector<std::string> got = Describe(App().uninstallResults);
    auto first = std::find(got.begin(), got.end(), many[0]);
    ASSERT_LE(first + 3, got.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 3), many);
    // The three join the table's findings for the full comparison, which would also show any
    // finding that no case expects.
    expected.insert(expected.end(), many.begin(), many.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedFindings(), expected);
}

}  // namespace
