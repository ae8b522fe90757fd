/*
 * Plants values in a sandboxed Drivers32 key, points the Windows folder variables at a temporary
 * folder, and compares what CheckDrivers32 reports with the expected findings. Expected and actual
 * findings both go through Describe, so they are compared as text. The variables and values have
 * to be in place before the check runs, and the results are then read from the shared App() state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"

namespace {

const std::wstring kKey = L"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";

std::string Finding(const std::wstring& alias, const std::wstring& text, const wchar_t* code) {
    return Describe(MakeFinding(1, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32",
                                alias, text, code));
}

TEST(Drivers32Check, AliasesAreLookedForInTheSystemAndDriversFolders) {
    RegistrySandbox reg;
    TempFolder tmp;
    const std::wstring win = tmp.MakeFolder(L"win");
    EnvironmentOverride windir(L"windir", win);
    EnvironmentOverride systemroot(L"systemroot", win);
    tmp.MakeFile(L"win\\System32\\msacm32.drv");
    tmp.MakeFile(L"win\\System32\\drivers\\wdmaud.drv");
    const std::wstring full = tmp.MakeFile(L"codecs\\full.acm");

    struct Case {
        const wchar_t* alias;
        std::wstring text;
        const wchar_t* code;  // null: nothing reported
    };
    // A bare name is found in System32 or in System32\drivers, with or without quotes. A full path
    // has to match as it stands: quotes or a leading space make it a finding although the file
    // exists. The "rooted" text would also lead to an existing file once expanded, yet it is
    // reported.
    const Case cases[] = {
        {L"msacm.system", L"msacm32.drv", nullptr},
        {L"wave", L"wdmaud.drv", nullptr},
        {L"midi", L"gone.drv", L"REGISTRY_ERROR_23"},
        {L"aux", L"", L"REGISTRY_ERROR_17"},
        {L"quotedbare", L"\"msacm32.drv\"", nullptr},
        {L"rooted", L"%systemroot%\\..\\win\\System32\\msacm32.drv", L"REGISTRY_ERROR_23"},
        {L"systemroot", L"systemroot\\msacm32.drv", L"REGISTRY_ERROR_23"},
        {L"full", full, nullptr},
        {L"fullgone", tmp.Path(L"codecs\\gone.acm"), L"REGISTRY_ERROR_23"},
        {L"fullquoted", L"\"" + full + L"\"", L"REGISTRY_ERROR_23"},
        {L"fullspaced", L" " + full, L"REGISTRY_ERROR_23"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        reg.SetString(kKey, c.alias, c.text);
        if (c.code) expected.push_back(Finding(c.alias, c.text, c.code));
    }
    // Each of these three names the same missing file as the midi alias, so their absence from the
    // expected list shows that they are skipped, not that they were found.
    reg.SetString(kKey, L"", L"gone.drv");                                 // the default value
    reg.SetString(kKey, L"expand", L"gone.drv", REG_EXPAND_SZ);            // not REG_SZ
    reg.SetString(kKey, L"multi", std::wstring(L"gone.drv"), REG_BINARY);  // not REG_SZ
    // A value whose text is "ERR" is a driver's name like any other.
    reg.SetString(kKey, L"ERRtext", L"ERR");
    expected.push_back(Finding(L"ERRtext", L"ERR", L"REGISTRY_ERROR_23"));

    CheckRun run;
    run.Run(CheckDrivers32);
    std::vector<std::string> got = Describe(App().driverResults);
    // The results need not come in the order of the table, so both lists are sorted before the
    // comparison.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST(Drivers32Check, SystemRootReferencesAreLookedForBelowTheSystemFolders) {
    RegistrySandbox reg;
    TempFolder tmp;
    const std::wstring win = tmp.MakeFolder(L"win");
    // Only windir leads to the temporary folder here; systemroot holds a plain name. The text
    // systemroot\x.acm thus becomes codecs\x.acm and is found below System32\drivers.
    EnvironmentOverride windir(L"windir", win);
    // The reference expands to a folder name below System32, not to a drive path.
    EnvironmentOverride codecs(L"systemroot", L"codecs");
    tmp.MakeFile(L"win\\System32\\drivers\\codecs\\x.acm");
    reg.SetString(kKey, L"found", L"systemroot\\x.acm");
    reg.SetString(kKey, L"ignored", L"gone.acm");
    App().ignoreList = {
        L";HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32|ignored|gone.acm"};

    CheckRun run;
    run.Run(CheckDrivers32);
    // App() outlives the test, so an entry left in the list could hide findings in later ones.
    App().ignoreList.clear();
    EXPECT_TRUE(App().driverResults.empty());
    // The ignored alias is missing from the results but still counted; the one that was found is
    // not.
    EXPECT_EQ(App().totalCount, 1);
}

}  // namespace
