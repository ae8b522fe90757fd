/*
 * Checks that CheckSharedDlls goes through the values of the SharedDLLs key, shows each name as
 * the current item and reports the DWORD values whose name is not an existing file. Each test
 * fills a registry sandbox, runs the check through CheckRun and compares App().sharedDllResults
 * with lines built by Finding. Counters and recorded view events show what else the run touched.
 */
#include <gtest/gtest.h>

#include "CheckTestUtil.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"

namespace {

const std::string kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The field after the file name is empty because a DWORD count carries no text, so the count
// itself never shows in a finding.
std::string Finding(const std::string& file) {
    return "1|" + kKey + "|HKEY_LOCAL_MACHINE\\" + kKey + "|" + file + "||1|REGISTRY_ERROR_31";
}

// VT_DLLDIR names the folder that holds present.dll, so expanding the variable would find the
// file; the finding proves the name is taken as it stands. The quoted name is reported for the
// same reason. The string and binary values name missing files too, but are passed over for their
// type.
TEST(SharedDllsCheck, ReportsCountsOfMissingFilesTakenLiterally) {
    TempFolder dir;
    dir.MakeFile(L"present.dll");
    EnvironmentScope env(L"VT_DLLDIR", dir.Path());
    RegistrySandbox reg;
    reg.Load(
        WithFolder(LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs]
"<dir>present.dll"=dword:00000001
"<dir>gone.dll"=dword:00000002
"<dir>gone_sz.dll"="1"
"<dir>gone_bin.dll"=hex:01,00,00,00
"%VT_DLLDIR%present.dll"=dword:00000001
"relative\\gone.dll"=dword:00000001
"\"<dir>present.dll\""=dword:00000001
[HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs\<dir>sub.dll]
@=dword:00000001)",
                   dir));
    CheckRun run;
    run.Run(CheckSharedDlls);
    std::string folder = Narrow(dir.Path());
    EXPECT_EQ(Sorted(Describe(App().sharedDllResults)),
              Sorted({Finding(folder + "gone.dll"), Finding("%VT_DLLDIR%present.dll"), Finding("relative\\gone.dll"),
                      Finding("\"" + folder + "present.dll\"")}));
    // Four findings on top of the starting 1.
    EXPECT_EQ(App().groupCounts[0], 5);
    EXPECT_EQ(run.view.CountEvents("item="), 7);  // every value name, nothing else
}

// Value names reach 16,383 characters; a long one must not end the list.
TEST(SharedDllsCheck, NamesOfAnyLengthAreAllRead) {
    // The names come to 2112 and 16312 characters. Short names are added after each of them, so a
    // read that stopped at a long name would lose later findings.
    const std::wstring longName = L"C:\\gone\\" + std::wstring(2100, L'a') + L".dll";
    const std::wstring longest = L"C:\\gone\\" + std::wstring(16300, L'b') + L".dll";
    RegistrySandbox reg;
    const std::wstring key = L"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    reg.SetDword(key, L"C:\\gone\\first.dll", 1);
    reg.SetDword(key, longName, 1);
    reg.SetDword(key, L"C:\\gone\\third.dll", 1);
    reg.SetDword(key, longest, 1);
    reg.SetDword(key, L"C:\\gone\\fifth.dll", 1);
    CheckRun run;
    run.Run(CheckSharedDlls);
    EXPECT_EQ(Sorted(Describe(App().sharedDllResults)),
              Sorted({Finding("C:\\gone\\first.dll"), Finding(Narrow(longName)), Finding("C:\\gone\\third.dll"),
                      Finding(Narrow(longest)), Finding("C:\\gone\\fifth.dll")}));
}

// The first entry differs from the value name in case and must still match. {Default} stands for
// the value with the empty name.
TEST(SharedDllsCheck, IgnoredFindingChangesNoCounter) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs]
"C:\\gone.dll"=dword:00000001
@=dword:00000001)");
    // A count has no text: entries match it with empty data, the default value included.
    IgnoreListScope ignore({
        L"1;HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|c:\\GONE.DLL|",
        L"1;HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|{Default}|",
    });
    CheckRun run;
    run.Run(CheckSharedDlls);
    EXPECT_TRUE(App().sharedDllResults.empty());
    // Still at its starting value, and no count event was raised, so an ignored finding is dropped
    // before any counting.
    EXPECT_EQ(App().totalCount, 1);
    EXPECT_EQ(run.view.CountEvents("count:"), 0);
}

TEST(SharedDllsCheck, StopBetweenValuesKeepsEarlierFindings) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs]
"C:\\gone1.dll"=dword:00000001
"C:\\gone2.dll"=dword:00000001
"C:\\gone3.dll"=dword:00000001)");
    CheckRun run;
    StopOnItemView view(L"C:\\gone1.dll");
    // Set after CheckRun is built, so that this view receives the events instead of run.view.
    Session().SetEvents(&view);
    run.Run(CheckSharedDlls);
    // The value being examined when the stop came is still reported; the two after it are not.
    EXPECT_EQ(Describe(App().sharedDllResults), std::vector<std::string>{Finding("C:\\gone1.dll")});
}

// The first run has no key at all and the second has a key without values. Both use the same
// CheckRun, so the item count at the end covers the two runs.
TEST(SharedDllsCheck, EmptyOrMissingKeyFindsNothing) {
    RegistrySandbox reg;
    CheckRun run;
    run.Run(CheckSharedDlls);
    reg.Load(LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs])");
    run.Run(CheckSharedDlls);
    EXPECT_TRUE(App().sharedDllResults.empty());
    EXPECT_EQ(run.view.CountEvents("item="), 0);
}

}  // namespace
