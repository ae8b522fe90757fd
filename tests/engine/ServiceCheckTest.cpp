/*
 * Checks that CheckServices reports a service when the file its ImagePath leads to is missing.
 * Services are written into a registry sandbox and program files into a temporary folder, then the
 * check runs through CheckRun and its findings are read from App().serviceResults. Expected and
 * actual findings are compared as text made by Describe. The sandbox, files and environment
 * overrides must be in place before the run, since the check resolves paths against them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"

namespace {

// Short root name for the sandbox calls; findings spell the root out as HKEY_LOCAL_MACHINE.
const std::wstring kServices = L"HKLM\\SYSTEM\\CurrentControlSet\\Services\\";

// The finding sits on the service's key and carries the ImagePath text as stored, with variables,
// quotes and arguments left in.
std::string Finding(const std::wstring& service, const std::wstring& imagePath) {
    std::wstring sub = L"SYSTEM\\CurrentControlSet\\Services\\" + service;
    return Describe(MakeFinding(0, L"HKEY_LOCAL_MACHINE\\" + sub, L"ImagePath", imagePath, L"REGISTRY_ERROR_26"));
}

TEST(ServiceCheck, ImagePathNotationsResolveToTheFileTheyName) {
    RegistrySandbox reg;
    TempFolder tmp;
    // Both variables point at this folder, so system32 paths resolve to the files made below and
    // not to the machine's own Windows folder.
    const std::wstring win = tmp.MakeFolder(L"win");
    EnvironmentOverride windir(L"windir", win);
    EnvironmentOverride systemroot(L"SystemRoot", win);
    tmp.MakeFile(L"win\\system32\\svchost.exe");
    tmp.MakeFile(L"win\\system32\\drivers\\here.sys");
    tmp.MakeFile(L"App Dir\\prog.exe");
    tmp.MakeFile(L"bin\\tool.exe");
    tmp.MakeFile(L"bin\\lib.dll");
    tmp.MakeFile(L"win\\system32\\rundll32.exe");
    tmp.MakeFile(L"Acme - Tools\\acmesvc.exe");
    const std::wstring t = tmp.Path();

    struct Case {
        const wchar_t* service;
        std::wstring imagePath;
        bool missing;
    };
    // The file system decides each case. bin\tool without an extension is found through tool.exe,
    // but bin\tool.sys is missing although tool.exe lies beside it. RundllGone is missing although
    // rundll32.exe exists, because its library does not.
    const Case cases[] = {
        {L"Host", L"%SystemRoot%\\system32\\svchost.exe -k netsvcs", false},
        {L"RootElement", L"\\SystemRoot\\System32\\drivers\\here.sys", false},
        {L"Relative", L"System32\\drivers\\here.sys", false},
        {L"RelativeGone", L"system32\\drivers\\gone.sys", true},
        {L"Quoted", L"\"" + t + L"App Dir\\prog.exe\" arg1 arg2", false},
        {L"QuotedNoDot", L"\"" + t + L"bin\\tool\"", false},
        {L"NoExtension", t + L"bin\\TOOL /run", false},
        {L"OtherExtension", t + L"bin\\tool.sys", true},
        // Unquoted with spaces: the program is read up to some space, as the
        // service control manager reads it.
        {L"SpaceAndArgs", t + L"App Dir\\prog.exe run now", false},
        {L"SpaceNoExtension", t + L"App Dir\\prog service", false},
        {L"SpaceAndArgsGone", t + L"App Dir\\gone.exe run now", true},
        {L"ObjectPrefix", L"\\??\\" + t + L"bin\\tool.exe", false},
        {L"ObjectPrefixGone", L"\\??\\" + t + L"bin\\gone.sys", true},
        // The quotes end the program even with " - " inside them.
        {L"QuotedDash", L"\"" + t + L"Acme - Tools\\acmesvc.exe\" -service", false},
        {L"QuotedDashGone", L"\"" + t + L"Acme - Tools\\gone.exe\" -service", true},
        {L"LoneQuote", L"\"" + t + L"Acme - Tools\\acmesvc.exe -service", false},
        // A host program's library is the file that matters.
        {L"Rundll", L"%SystemRoot%\\system32\\rundll32.exe " + t + L"bin\\lib.dll,ServiceMain", false},
        {L"RundllGone", L"%SystemRoot%\\system32\\rundll32.exe " + t + L"bin\\gone.dll,ServiceMain", true},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // Stored as REG_EXPAND_SZ, the type for text with variables such as %SystemRoot%.
        reg.SetString(kServices + c.service, L"ImagePath", c.imagePath, REG_EXPAND_SZ);
        if (c.missing) expected.push_back(Finding(c.service, c.imagePath));
    }
    // Passed over: no ImagePath, an empty one, one named in other case.
    reg.SetString(kServices + L"NoImage", L"DisplayName", L"x");
    reg.SetString(kServices + L"EmptyImage", L"ImagePath", L"");
    // The file named here does not exist, so a match on the value name that ignored case would add
    // an unexpected finding.
    reg.SetString(kServices + L"OtherCase", L"imagepath", L"gone.sys");
    reg.CreateKey(kServices + L"Bare");

    CheckRun run;
    run.Run(CheckServices);
    std::vector<std::string> got = Describe(App().serviceResults);
    // Sorted on both sides, so the order in which services are enumerated does not matter.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // Group counters start at 1, so the six missing files in the table give 7.
    EXPECT_EQ(App().groupCounts[0], 1 + static_cast<int>(expected.size()));
}

TEST(ServiceCheck, IgnoredServicesAreNotReportedAndLockedOnesAreProtected) {
    RegistrySandbox reg;
    TempFolder tmp;
    EnvironmentOverride windir(L"windir", tmp.MakeFolder(L"win"));
    reg.SetString(kServices + L"Ignored", L"ImagePath", L"gone1.sys");
    reg.SetString(kServices + L"Locked", L"ImagePath", L"gone2.sys");
    reg.SetString(kServices + L"Reported", L"ImagePath", L"gone3.sys");
    // Made read-only only after its value is written. The finding is still listed and counted, but
    // with REGISTRY_PROTECTED in place of the usual error code.
    reg.MakeReadOnly(kServices + L"Locked");
    // The entry differs in case from the key and data written above, so it matches only if case is
    // ignored.
    App().ignoreList = {L"1;HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\ignored|ImagePath|GONE1.SYS"};

    CheckRun run;
    run.Run(CheckServices);
    // App() outlives this test, so the entry is removed before another check can see it.
    App().ignoreList.clear();
    EXPECT_EQ(Describe(App().serviceResults),
              (std::vector<std::string>{
                  Describe(MakeFinding(0, L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Locked",
                                       L"ImagePath", L"gone2.sys", L"REGISTRY_PROTECTED")),
                  Finding(L"Reported", L"gone3.sys")}));
    // The starting 1 plus Locked and Reported; the ignored service adds nothing.
    EXPECT_EQ(App().totalCount, 3);
}

}  // namespace
