/*
 * Tests CheckAppPaths against registry keys loaded into a sandbox and files made in a temporary
 * folder. A test loads its keys, runs the check through CheckRun and then reads the findings and
 * counters from App() and the progress from the view. The cases cover which entries count as
 * broken, what the ignore list suppresses, how a stop ends the walk, and a registry without the
 * base key. The sandbox has to be filled before the run.
 */
#include <gtest/gtest.h>

#include "CheckTestUtil.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"

namespace {

// Ends in a backslash, so a program's name can be appended directly.
const std::string kBase = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Builds the line that Describe gives for one finding, with an empty field between the full key
// and the data. Empty data therefore leaves three bars in a row: Finding("a.exe", "") ends in
// "a.exe|||1|REGISTRY_ERROR_20".
std::string Finding(const std::string& program, const std::string& data, const char* code = "REGISTRY_ERROR_20") {
    return "0|" + kBase + program + "|HKEY_LOCAL_MACHINE\\" + kBase + program + "||" + data + "|1|" + code;
}

TEST(AppPathsCheck, ReportsMissingExecutablesAndEmptyKeys) {
    TempFolder dir;
    dir.MakeFile(L"present.exe");
    dir.MakeFolder(L"tools");
    // The value has to end in a backslash, since the entries join it directly to a file name.
    // a_env then resolves to a file that exists, while b_envgone is reported with its text
    // unexpanded.
    EnvironmentScope env(L"VT_APPDIR", dir.Path());
    RegistrySandbox reg;
    // Keys that are not in the expected list below must pass: blanks around a quoted path (c), a
    // folder (d), a missing file whose key has a subkey (h), only a named value (i), an expandable
    // default (j), a number (l) and a lone opening quote before an existing file (n). The
    // arguments after the closing quote make e_args a finding although its file exists.
    reg.Load(
        WithFolder(LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\a_env.exe]
@="%VT_APPDIR%present.exe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\b_envgone.exe]
@="%VT_APPDIR%gone.exe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\c_quoted.exe]
@="  \"<dir>present.exe\"  "
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\d_folder.exe]
@="<dir>tools"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\e_args.exe]
@="\"<dir>present.exe\" /safe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\f_empty.exe]
@=""
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\g_novalues.exe]
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\h_withsub.exe]
@="<dir>gone.exe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\h_withsub.exe\Sub]
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\i_named.exe]
"Path"="<dir>gone"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\j_expand.exe]
@=expand:"<dir>gone.exe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\k_err.exe]
@="ERR"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\l_dword.exe]
@=dword:00000001
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\m_locked.exe]
@="<dir>gone.exe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\n_lonequote.exe]
@="\"<dir>present.exe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\o_lonequotegone.exe]
@="\"<dir>gone.exe")",
                   dir));
    reg.MakeReadOnly(L"HKLM\\" + std::wstring(kBase.begin(), kBase.end()) + L"m_locked.exe");

    CheckRun run;
    run.Run(CheckAppPaths);
    std::string folder = Narrow(dir.Path());
    EXPECT_EQ(Describe(App().appPathResults),
              (std::vector<std::string>{Finding("b_envgone.exe", "%VT_APPDIR%gone.exe"),
                                        Finding("e_args.exe", "\"" + folder + "present.exe\" /safe"),
                                        Finding("f_empty.exe", ""), Finding("g_novalues.exe", ""),
                                        // "ERR" is a program's name like any other.
                                        Finding("k_err.exe", "ERR"),
                                        // Read-only: listed, and left alone.
                                        Finding("m_locked.exe", folder + "gone.exe", "REGISTRY_PROTECTED"),
                                        Finding("o_lonequotegone.exe", "\"" + folder + "gone.exe")}));
    // Seven findings give 8, because the count starts at 1: the next test finds nothing and still
    // expects a total of 1.
    EXPECT_EQ(App().groupCounts[0], 8);
    EXPECT_EQ(App().totalCount, 8);
    // The walk ends on the last key in name order.
    EXPECT_EQ(run.view.Item(),
              L"HKEY_LOCAL_MACHINE\\" + std::wstring(kBase.begin(), kBase.end()) + L"o_lonequotegone.exe");
}

TEST(AppPathsCheck, IgnoredFindingsChangeNoCounter) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\gone.exe]
@="C:\\no\\such\\gone.exe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\empty.exe])");
    // The entries differ from the registry in case, in the path, the key name and {Default}, and
    // must match all the same. An empty default value is written with nothing after the last bar.
    IgnoreListScope ignore({
        L"1;HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\gone.exe|{default}|"
        L"c:\\NO\\such\\gone.exe",
        L"1;HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\EMPTY.EXE|{Default}|",
    });
    CheckRun run;
    run.Run(CheckAppPaths);
    EXPECT_TRUE(App().appPathResults.empty());
    EXPECT_EQ(App().totalCount, 1);
    EXPECT_EQ(run.view.CountEvents("count:"), 0);
}

TEST(AppPathsCheck, StopEndsTheWalkBetweenKeys) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\a.exe]
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\b.exe]
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\c.exe])");
    {
        // The view asks for the stop while a.exe is being shown. That key is still finished and
        // recorded, but b.exe and c.exe are never reached.
        CheckRun run;
        StopOnItemView view(L"HKEY_LOCAL_MACHINE\\");
        Session().SetEvents(&view);
        run.Run(CheckAppPaths);
        EXPECT_EQ(Describe(App().appPathResults), std::vector<std::string>{Finding("a.exe", "")});
        EXPECT_EQ(view.CountEvents("item="), 1);
    }
    // Here the stop is set before the run, so not even the first key is shown.
    CheckRun stopped(true);
    stopped.Run(CheckAppPaths);
    EXPECT_TRUE(App().appPathResults.empty());
    EXPECT_EQ(stopped.view.CountEvents("item="), 0);
}

TEST(AppPathsCheck, MissingBaseKeyFindsNothing) {
    // Nothing is loaded, so the base key cannot be opened; the check has to come back without
    // findings.
    RegistrySandbox reg;
    CheckRun run;
    run.Run(CheckAppPaths);
    EXPECT_TRUE(App().appPathResults.empty());
}

}  // namespace
